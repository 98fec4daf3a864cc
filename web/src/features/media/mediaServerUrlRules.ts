// Turning a stored media value into a URL the web view can stream: web URLs as they are,
// local paths through the local media server as one percent-encoded path segment.

const PASS_THROUGH = ["http://", "https://", "data:", "blob:", "asset://"];

/** The value itself when it needs no media server; undefined otherwise. */
export function passThroughUrl(value: string): string | undefined {
  return PASS_THROUGH.some((prefix) => value.startsWith(prefix)) ? value : undefined;
}

/** The local path of a value that is not passed through: "file://" removed and decoded. */
export function localPathOf(value: string): string {
  if (!value.startsWith("file://")) return value;
  const rest = value.slice("file://".length);
  try {
    return decodeURIComponent(rest);
  } catch {
    return rest;
  }
}

/** The media server's URL for an absolute path; undefined for a path that is not valid text. */
export function mediaServerUrlOfPathFor(path: string, port: number): string | undefined {
  try {
    // Leaves exactly A-Z a-z 0-9 - _ . ! ~ * ' ( ) as they are; "/" "\" ":" are encoded too.
    return `http://127.0.0.1:${port}/${encodeURIComponent(path)}`;
  } catch {
    return undefined;
  }
}
