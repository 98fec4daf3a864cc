// Recognising media in run results.

const URL_PREFIXES = ["http://", "https://", "data:", "blob:", "asset://"];
const MEDIA_EXTENSION = /\.(png|jpe?g|gif|webp|bmp|svg|mp4|mov|avi|webm|mkv|m4v|mp3|wav|ogg|flac|aac|m4a|wma|opus)(?:[?#]|$)/;

/** Keys under which services put their media, tried before any other member. */
const PREFERRED_KEYS = ["audio", "audio_url", "video", "image", "url", "file", "file_url", "output", "result", "data"];

/** Results nest a few levels at most; a deeper value is not worth walking into. */
const MAX_RESULT_DEPTH = 32;

export function looksLikeMediaUrl(text: string): boolean {
  const lower = text.toLowerCase();
  return URL_PREFIXES.some((prefix) => lower.startsWith(prefix)) || MEDIA_EXTENSION.test(lower);
}

function searchDeep(value: unknown, depth: number): string | undefined {
  if (typeof value === "string") return looksLikeMediaUrl(value) ? value : undefined;
  if (typeof value !== "object" || value === null || depth >= MAX_RESULT_DEPTH) return undefined;
  if (Array.isArray(value)) {
    for (const item of value) {
      const found = searchDeep(item, depth + 1);
      if (found !== undefined) return found;
    }
    return undefined;
  }
  const record = value as Record<string, unknown>;
  for (const key of PREFERRED_KEYS) {
    if (Object.hasOwn(record, key)) {
      const found = searchDeep(record[key], depth + 1);
      if (found !== undefined) return found;
    }
  }
  for (const item of Object.values(record)) {
    const found = searchDeep(item, depth + 1);
    if (found !== undefined) return found;
  }
  return undefined;
}

function isRunResult(value: unknown): value is { data: unknown; requestId: string } {
  return typeof value === "object" && value !== null && !Array.isArray(value) && "data" in value && "requestId" in value;
}

/** The media URL in a run result or an endpoint's output, or undefined. */
export function extractMediaUrl(result: unknown): string | undefined {
  if (result === null || result === undefined) return undefined;
  if (typeof result === "string") return looksLikeMediaUrl(result) ? result : undefined;
  if (Array.isArray(result) && result.every((item) => typeof item === "string")) {
    return result.find((item) => looksLikeMediaUrl(item));
  }
  if (isRunResult(result)) return searchDeep(result.data, 0);
  return searchDeep(result, 0);
}

/** A text output as one text: a list of texts joined by line feeds, anything else empty. */
export function joinTextOutput(value: unknown): string {
  if (typeof value === "string") return value;
  if (Array.isArray(value) && value.every((item) => typeof item === "string")) return value.join("\n");
  return "";
}
