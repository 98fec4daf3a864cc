// What a gallery drop on the canvas becomes: the node's media kind, file name and MIME type. The
// drop's payload itself is the gallery's to read (readGenerationPayload in features/gallery).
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
