// A model's text in the viewer: Markdown while its size and structure let it be laid out at
// once; beyond that, plain text drawn in slices as they scroll into view, so a result of many
// megabytes, or one nested thousands deep, opens without freezing the window and is shown whole.
import { useMemo, useRef } from "react";
import { useVirtualizer } from "@tanstack/react-virtual";
import { MarkdownView } from "./MarkdownView";
import { markdownFits } from "./markdownBounds";

/** Above this many characters the text is shown as plain text. */
export const MARKDOWN_LIMIT = 100_000;
const SLICE_CHARS = 4_000;
const ESTIMATED_SLICE_PX = 600;

/** Cuts a text into slices of at most `size` characters, at a line break where one is near. */
export function textSlices(text: string, size = SLICE_CHARS): string[] {
  const slices: string[] = [];
  let start = 0;
  while (start < text.length) {
    let end = Math.min(start + size, text.length);
    if (end < text.length) {
      // Look back only over the slice's second half: lastIndexOf would scan to the text's start.
      let lineBreak = end - 1;
      const floor = start + Math.floor(size / 2);
      while (lineBreak >= floor && text.charCodeAt(lineBreak) !== 10) lineBreak--;
      if (lineBreak >= floor) end = lineBreak + 1;
      else {
        const code = text.charCodeAt(end - 1);
        if (code >= 0xd800 && code <= 0xdbff) end--;
      }
    }
    slices.push(text.slice(start, end));
    start = end;
  }
  return slices;
}

function PlainTextSlices({ text }: { text: string }) {
  const scrollRef = useRef<HTMLDivElement>(null);
  const slices = useMemo(() => textSlices(text), [text]);
  const virtualizer = useVirtualizer({
    count: slices.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ESTIMATED_SLICE_PX,
    // A slice that measures nothing (not laid out yet) keeps its estimate, so a huge text is
    // never drawn all at once.
    measureElement: (element) => element.getBoundingClientRect().height || ESTIMATED_SLICE_PX,
    overscan: 2,
  });
  return (
    <div ref={scrollRef} className="large-text-scroll">
      <div className="large-text" style={{ height: virtualizer.getTotalSize() }}>
        {virtualizer.getVirtualItems().map((item) => (
          <div
            key={item.key}
            ref={virtualizer.measureElement}
            data-index={item.index}
            className="large-text-slice"
            style={{ transform: `translateY(${item.start}px)` }}
          >
            {slices[item.index]}
          </div>
        ))}
      </div>
    </div>
  );
}

export function LargeText({ text }: { text: string }) {
  const asMarkdown = useMemo(() => text.length <= MARKDOWN_LIMIT && markdownFits(text), [text]);
  if (asMarkdown) return <MarkdownView content={text} />;
  return <PlainTextSlices text={text} />;
}
