// What a drop on the canvas carries: a saved generation dragged from the gallery, in its own
// MIME type or as prefixed text. Everything here is outside input and read defensively.

export const GENERATION_MIME = "application/tessaloom-generation";
export const GENERATION_TEXT_PREFIX = "tessaloom-generation:";

/** The members of a gallery record that a drop uses. */
export interface GenerationPayload {
  id: string;
  filePath: string;
  mediaType: string;
}

export interface DropData {
  readonly types: readonly string[];
  getData(format: string): string;
}

function asPayload(value: unknown): GenerationPayload | undefined {
  if (typeof value !== "object" || value === null) return undefined;
  const { id, filePath, mediaType } = value as Record<string, unknown>;
  if (typeof id !== "string" || !id || typeof filePath !== "string" || !filePath) return undefined;
  return { id, filePath, mediaType: typeof mediaType === "string" ? mediaType : "image" };
}

function parse(text: string): GenerationPayload | undefined {
  try {
    return asPayload(JSON.parse(text));
  } catch {
    return undefined;
  }
}

/** The record a drop names, or none. A broken typed form is final: the text form is not tried. */
export function readGenerationPayload(data: DropData): GenerationPayload | undefined {
  if (data.types.includes(GENERATION_MIME)) return parse(data.getData(GENERATION_MIME));
  const text = data.types.includes("text/plain") ? data.getData("text/plain") : "";
  if (!text.startsWith(GENERATION_TEXT_PREFIX)) return undefined;
  return parse(text.slice(text.indexOf(GENERATION_TEXT_PREFIX) + GENERATION_TEXT_PREFIX.length));
}

export type DropMediaKind = "image" | "video" | "audio";

export const dropMediaKind = (mediaType: string): DropMediaKind =>
  mediaType === "video" ? "video" : mediaType === "audio" ? "audio" : "image";

export const dropFileName = (filePath: string) => filePath.slice(Math.max(filePath.lastIndexOf("/"), filePath.lastIndexOf("\\")) + 1);

const MIME_BY_EXTENSION: Record<string, string> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  webp: "image/webp",
  gif: "image/gif",
  mp4: "video/mp4",
  mov: "video/quicktime",
  webm: "video/webm",
  mp3: "audio/mpeg",
  wav: "audio/wav",
  ogg: "audio/ogg",
  flac: "audio/flac",
};

export function dropMimeType(filePath: string, kind: DropMediaKind): string {
  const dot = filePath.lastIndexOf(".");
  const extension = dot < 0 ? "" : filePath.slice(dot + 1).toLowerCase();
  if (Object.prototype.hasOwnProperty.call(MIME_BY_EXTENSION, extension)) return MIME_BY_EXTENSION[extension]!;
  return kind === "video" ? "video/mp4" : kind === "audio" ? "audio/mpeg" : "image/png";
}
