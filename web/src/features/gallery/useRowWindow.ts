// Which rows of the grid the scroll area shows. Rows have a fixed height, so nothing is measured
// but the area itself, and only when it scrolls or is resized (never while a list is drawn). The
// state changes only when another row comes into view: scrolling within a row draws nothing.
import { useCallback, useRef, useState } from "react";
import { visibleRows } from "./galleryRules";

// The panel's usual height, assumed until (or where) the scroll area has been laid out.
export const UNMEASURED_HEIGHT = 800;

export interface RowWindow {
  /** For the scroll area's ref. */
  ref(element: HTMLDivElement | null): void;
  /** For the scroll area's scroll event. */
  onScroll(): void;
  first: number;
  last: number;
}

export function useRowWindow(rowCount: number): RowWindow {
  const [view, setView] = useState(() => visibleRows(0, UNMEASURED_HEIGHT));
  const element = useRef<HTMLDivElement | null>(null);
  const observer = useRef<ResizeObserver | null>(null);

  const onScroll = useCallback(() => {
    const area = element.current;
    if (!area) return;
    const next = visibleRows(area.scrollTop, area.clientHeight || UNMEASURED_HEIGHT);
    setView((current) => (current.first === next.first && current.last === next.last ? current : next));
  }, []);

  const ref = useCallback(
    (area: HTMLDivElement | null) => {
      observer.current?.disconnect();
      observer.current = null;
      element.current = area;
      if (!area || typeof ResizeObserver === "undefined") return;
      observer.current = new ResizeObserver(onScroll);
      observer.current.observe(area);
    },
    [onScroll],
  );

  // A list shorter than the rows last seen in view has moved the scroll position back to its
  // end: its last rows are those in view until the next scroll event says where it stands.
  const first = Math.max(0, Math.min(view.first, rowCount - 1 - (view.last - view.first)));
  return { ref, onScroll, first, last: first + (view.last - view.first) };
}
