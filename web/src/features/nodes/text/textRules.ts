// Rules of the Text node that need no view: word counts, the media ports that exclude one
// another, and the bounded preview of a long text.

/** Words of a text: runs of non-space characters. */
export function wordCount(text: string): number {
  if (!text) return 0;
  let count = 0;
  // A scan, not split(): a 10 MB result would otherwise make a million-entry array per render.
  let inWord = false;
  for (let i = 0; i < text.length; i++) {
    const space = isSpace(text.charCodeAt(i));
    if (!space && !inWord) count++;
    inWord = !space;
  }
  return count;
}

// The characters that JavaScript's \s matches.
function isSpace(code: number): boolean {
  return (
    (code >= 0x09 && code <= 0x0d) ||
    code === 0x20 ||
    code === 0xa0 ||
    code === 0x1680 ||
    (code >= 0x2000 && code <= 0x200a) ||
    code === 0x2028 ||
    code === 0x2029 ||
    code === 0x202f ||
    code === 0x205f ||
    code === 0x3000 ||
    code === 0xfeff
  );
}

/** "1,234 words" under an English locale; no singular form. */
export function formatWordCount(count: number, locale?: string): string {
  return `${count.toLocaleString(locale)} words`;
}

export const exclusiveMediaPortKeys = ["image_url", "video_url", "audio_url"] as const;

/** Of the three media ports, only the wired ones stay open once any of them is wired. */
export function disabledMediaPorts(
  nodeId: string,
  edges: readonly { target: string; targetHandle?: string | null }[],
): ReadonlySet<string> {
  const wired = new Set<string>();
  for (const edge of edges) {
    if (edge.target !== nodeId) continue;
    for (const key of exclusiveMediaPortKeys) if (edge.targetHandle === `port:${key}`) wired.add(key);
  }
  if (wired.size === 0) return EMPTY;
  return new Set(exclusiveMediaPortKeys.filter((key) => !wired.has(key)));
}
const EMPTY: ReadonlySet<string> = new Set();

/** Characters of a text the node body draws; the full-screen viewer shows the rest. */
export const NODE_PREVIEW_CHARS = 20_000;

export function boundedPreview(text: string, limit = NODE_PREVIEW_CHARS): { text: string; cut: boolean } {
  if (text.length <= limit) return { text, cut: false };
  // Never split a surrogate pair.
  let end = limit;
  const code = text.charCodeAt(end - 1);
  if (code >= 0xd800 && code <= 0xdbff) end--;
  return { text: text.slice(0, end), cut: true };
}
