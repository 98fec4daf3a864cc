// Stored outputs are outside input (a project file, a service's reply): only web, data and
// asset URLs and absolute local paths are ever loaded. Anything else (a "javascript:" or
// "blob:" address, a relative name) shows nothing.
const LOADABLE = ["https://", "http://", "data:", "asset://"];

export function isLoadableMedia(value: string | null | undefined): value is string {
  if (!value) return false;
  if (LOADABLE.some((prefix) => value.startsWith(prefix))) return true;
  return value.startsWith("/") || /^[A-Za-z]:[\\/]/.test(value) || value.startsWith("\\\\");
}

/** The value when it may be loaded, else undefined. */
export function safeMediaSource(value: string | null | undefined): string | undefined {
  return isLoadableMedia(value) ? value : undefined;
}
