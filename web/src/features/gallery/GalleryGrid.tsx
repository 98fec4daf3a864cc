// Rows of three square tiles, 120 px high; only the rows in view and four beyond each end are drawn.
import { useRef, useState } from "react";
import { observeElementRect, useVirtualizer } from "@tanstack/react-virtual";
import { ImageIcon } from "lucide-react";
import type { GenerationRecord } from "./generations";
import { GalleryTile, type GalleryTileProps } from "./GalleryTile";
import { rowsOf } from "./galleryRules";

export const ROW_HEIGHT = 120;
const PADDING = 12;
// The panel's usual size, assumed until (or where) the scroll area has been laid out.
const UNMEASURED = { width: 340, height: 800 };

export interface GalleryGridProps {
  records: GenerationRecord[];
  onClickRecord(record: GenerationRecord): void;
  onDeleteRecord(record: GenerationRecord): void;
  onRevealRecord(record: GenerationRecord): void;
}

type TileActions = Pick<GalleryTileProps, "onClick" | "onDelete" | "onReveal">;

/**
 * One set of tile actions per record for as long as the record lives, each calling the grid's
 * latest handlers: tiles keep equal props between renders, so scrolling redraws only new rows.
 */
function useTileActions(handlers: Omit<GalleryGridProps, "records">): (record: GenerationRecord) => TileActions {
  const latest = useRef(handlers);
  latest.current = handlers;
  const [cache] = useState(() => new WeakMap<GenerationRecord, TileActions>());
  return (record) => {
    let actions = cache.get(record);
    if (!actions) {
      actions = {
        onClick: () => latest.current.onClickRecord(record),
        onDelete: () => latest.current.onDeleteRecord(record),
        onReveal: () => latest.current.onRevealRecord(record),
      };
      cache.set(record, actions);
    }
    return actions;
  };
}

export function GalleryGrid({ records, onClickRecord, onDeleteRecord, onRevealRecord }: GalleryGridProps) {
  const actionsFor = useTileActions({ onClickRecord, onDeleteRecord, onRevealRecord });
  const scrollRef = useRef<HTMLDivElement>(null);
  const rows = rowsOf(records, 3);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => scrollRef.current,
    estimateSize: () => ROW_HEIGHT,
    overscan: 4,
    paddingStart: PADDING,
    paddingEnd: PADDING,
    getItemKey: (index) => rows[index]?.[0]?.id ?? index,
    initialRect: UNMEASURED,
    observeElementRect: (instance, report) => observeElementRect(instance, (rect) => report(rect.height > 0 ? rect : UNMEASURED)),
  });

  if (records.length === 0) {
    return (
      <div className="gallery-empty">
        <div className="gallery-empty-icon" aria-hidden="true">
          <ImageIcon size={20} />
        </div>
        <p className="gallery-empty-title">No generations yet</p>
        <p className="gallery-empty-text">Generated images, videos, and audio will appear here automatically.</p>
      </div>
    );
  }

  return (
    <div ref={scrollRef} className="gallery-scroll" role="list" aria-label="Saved generations">
      <div style={{ height: virtualizer.getTotalSize(), position: "relative" }}>
        {virtualizer.getVirtualItems().map((item) => (
          <div
            key={item.key}
            className="gallery-row"
            style={{ position: "absolute", top: 0, left: 0, right: 0, height: ROW_HEIGHT, transform: `translateY(${item.start}px)` }}
          >
            {rows[item.index]!.map((record) => (
              <GalleryTile key={record.id} record={record} {...actionsFor(record)} />
            ))}
          </div>
        ))}
      </div>
    </div>
  );
}
