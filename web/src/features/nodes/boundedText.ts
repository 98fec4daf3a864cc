// Texts from outside (a wired 10 MB text, a service's error page) drawn in one small line or a
// tooltip: the page lays out only their start.
export const LINE_PREVIEW_CHARS = 2000;

export function boundedText(text: string, max = LINE_PREVIEW_CHARS): string {
  return text.length <= max ? text : `${text.slice(0, max)}…`;
}
