// A model's answer is outside input: its Markdown is laid out only while its structure stays
// within bounds, and shown as plain text otherwise. The parser's work grows with the square of
// the containers (quotes, lists) nested on a line, of the brackets left open and of the
// emphasis runs in a paragraph, and with every table cell, so each of these is bounded, on its
// own and summed over the whole text.

/** Quotes and lists nested on one line. */
export const MAX_CONTAINER_DEPTH = 32;
/** Sum over lines of the square of their container depth (20 lines at the deepest). */
const CONTAINER_WORK = 20_000;
/** Brackets and parentheses open at once in a paragraph. */
export const MAX_OPEN_BRACKETS = 32;
/** Sum over paragraphs of the square of their emphasis and code runs. */
const RUN_WORK = 400_000;
/** Cells of one table row, and table cells in all. */
export const MAX_TABLE_COLUMNS = 64;
const MAX_TABLE_CELLS = 5_000;

const FENCE = /^ {0,3}(`{3,}|~{3,})/;
const LIST_MARKER = /^(?:[-*+]|\d{1,9}[.)])(?=[ \t]|$)/;

/** Containers opened at the start of a line: quote markers, list markers and list indentation. */
function containerDepth(line: string): number {
  let depth = 0;
  let i = 0;
  for (;;) {
    let spaces = 0;
    while (line[i] === " " || line[i] === "\t") {
      spaces += line[i] === "\t" ? 4 : 1;
      i++;
    }
    depth += Math.floor(spaces / 2);
    if (line[i] === ">") {
      depth++;
      i++;
      continue;
    }
    const marker = LIST_MARKER.exec(line.slice(i, i + 11));
    if (!marker) return depth;
    depth++;
    i += marker[0].length;
  }
}

/** Whether the text may be laid out as Markdown at once; beyond the bounds it is plain text. */
export function markdownFits(text: string): boolean {
  let containerWork = 0;
  let runWork = 0;
  let runs = 0;
  let open = 0;
  let tableCells = 0;
  let fence: string | null = null;
  const endParagraph = () => {
    runWork += runs * runs;
    runs = 0;
    open = 0;
  };
  for (const line of text.split("\n")) {
    const opener = FENCE.exec(line);
    if (fence !== null) {
      if (opener && opener[1]!.startsWith(fence)) fence = null;
      continue;
    }
    if (opener) {
      fence = opener[1]!;
      endParagraph();
      continue;
    }
    if (line.trim() === "") {
      endParagraph();
      continue;
    }
    const depth = containerDepth(line);
    if (depth > MAX_CONTAINER_DEPTH) return false;
    containerWork += depth * depth;
    if (containerWork > CONTAINER_WORK) return false;

    let pipes = 0;
    let previous = "";
    for (const char of line) {
      if (char === "[" || char === "(") {
        if (++open > MAX_OPEN_BRACKETS) return false;
      } else if (char === "]" || char === ")") {
        open = Math.max(0, open - 1);
      } else if (char === "|") {
        pipes++;
      } else if ((char === "*" || char === "_" || char === "`" || char === "~") && char !== previous) {
        runs++;
      }
      previous = char;
    }
    if (pipes > MAX_TABLE_COLUMNS + 1) return false;
    tableCells += pipes;
    if (tableCells > MAX_TABLE_CELLS || runWork + runs * runs > RUN_WORK) return false;
  }
  endParagraph();
  return runWork <= RUN_WORK;
}
