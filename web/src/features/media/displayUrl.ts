// Where the web view loads a stored media value from: URLs as they are, local paths through the
// shell's asset protocol.

const DISPLAYABLE_PREFIXES = ["blob:", "http://", "https://", "data:", "asset://"];

/** The URL under which the web view shows a stored media value (a URL, or a local absolute path). */
export function toDisplayUrl(value: string): string {
  if (DISPLAYABLE_PREFIXES.some((prefix) => value.startsWith(prefix))) return value;
  return `asset://localhost/${encodeURIComponent(value)}`;
}
