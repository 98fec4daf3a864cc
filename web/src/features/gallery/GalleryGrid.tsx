// Rows of three square tiles, 120 px high; only the rows in view and four beyond each end are
// drawn. One menu serves every tile: it opens for the tile that was right-clicked or given the
// menu key, so a tile is a plain button and a long list costs no menu per tile.
import { useEffect, useRef, useState, type MouseEvent } from "react";
import { Copy, FolderOpen, ImageIcon, Trash2 } from "lucide-react";
import { ContextMenu, type MenuEntry } from "../../ui";
import type { GenerationRecord } from "./generations";
import { GalleryTile } from "./GalleryTile";
import { copyPath } from "./copyPath";
import { GRID_PADDING, ROW_HEIGHT, rowsOf } from "./galleryRules";
import { useRowWindow } from "./useRowWindow";
import { videoStills } from "./videoStills";

const OVERSCAN = 4;

export interface GalleryGridProps {
  records: GenerationRecord[];
  onClickRecord(record: GenerationRecord): void;
  onDeleteRecord(record: GenerationRecord): void;
  onRevealRecord(record: GenerationRecord): void;
}

type Handlers = Omit<GalleryGridProps, "records">;

/**
 * One click handler per record for as long as the record lives, calling the grid's latest
 * handlers: tiles keep equal props between renders, so scrolling redraws only new rows. A click
 * that arrives while the menu is open (the release of the button that opened it, on some input
 * paths) belongs to the menu, not to the tile.
 */
function useTileClicks(latest: { current: Handlers }, menuOpen: { current: boolean }): (record: GenerationRecord) => () => void {
  const [cache] = useState(() => new WeakMap<GenerationRecord, () => void>());
  return (record) => {
    let click = cache.get(record);
    if (!click) {
      click = () => {
        if (!menuOpen.current) latest.current.onClickRecord(record);
      };
      cache.set(record, click);
    }
    return click;
  };
}

/**
 * The overscan rows of a new list come two frames after the rows in view, so the first tiles
 * are drawn and painted without waiting for rows nobody sees yet.
 */
function useOverscanAfterPaint(records: GenerationRecord[]): number {
  const [fullFor, setFullFor] = useState<GenerationRecord[] | null>(null);
  useEffect(() => {
    if (fullFor === records || records.length === 0) return;
    let frame = requestAnimationFrame(() => (frame = requestAnimationFrame(() => setFullFor(records))));
    return () => cancelAnimationFrame(frame);
  }, [fullFor, records]);
  return fullFor === records ? OVERSCAN : 0;
}

function menuEntries(record: GenerationRecord | null, latest: { current: Handlers }): MenuEntry[] {
  if (!record) return [];
  return [
    { label: "Copy Path", icon: <Copy size={14} />, onSelect: () => copyPath(record) },
    { label: "Reveal in Explorer", icon: <FolderOpen size={14} />, onSelect: () => latest.current.onRevealRecord(record) },
    { kind: "separator" },
    { label: "Delete", icon: <Trash2 size={14} />, danger: true, onSelect: () => latest.current.onDeleteRecord(record) },
  ];
}

export function GalleryGrid({ records, onClickRecord, onDeleteRecord, onRevealRecord }: GalleryGridProps) {
  const latest = useRef<Handlers>({ onClickRecord, onDeleteRecord, onRevealRecord });
  latest.current = { onClickRecord, onDeleteRecord, onRevealRecord };
  const menuOpen = useRef(false);
  const [menuRecord, setMenuRecord] = useState<GenerationRecord | null>(null);
  const clickFor = useTileClicks(latest, menuOpen);
  const rows = rowsOf(records, 3);
  const overscan = useOverscanAfterPaint(records);
  const view = useRowWindow(rows.length);
  const first = Math.max(0, view.first - overscan);
  const last = Math.min(rows.length - 1, view.last + overscan);

  const onScroll = () => {
    videoStills.scrolled();
    view.onScroll();
  };

  // The menu belongs to tiles only: a right click between them opens none.
  const onContextMenu = (event: MouseEvent<HTMLDivElement>) => {
    const tile = (event.target as Element).closest<HTMLElement>(".gallery-tile[data-index]");
    const record = tile ? records[Number(tile.dataset.index)] : undefined;
    if (record) setMenuRecord(record);
    else event.preventDefault();
  };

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
    <ContextMenu contentClassName="gallery-tile-menu" onOpenChange={(open) => (menuOpen.current = open)} items={menuEntries(menuRecord, latest)}>
      <div ref={view.ref} className="gallery-scroll" role="list" aria-label="Saved generations" onScroll={onScroll} onContextMenu={onContextMenu}>
        <div style={{ height: rows.length * ROW_HEIGHT + 2 * GRID_PADDING, position: "relative" }}>
          {rows.slice(first, last + 1).map((row, offset) => {
            const index = first + offset;
            return (
              <div
                key={row[0]!.id}
                className="gallery-row"
                style={{ position: "absolute", top: 0, left: 0, right: 0, height: ROW_HEIGHT, transform: `translateY(${GRID_PADDING + index * ROW_HEIGHT}px)` }}
              >
                {row.map((record, column) => (
                  <GalleryTile key={record.id} record={record} index={index * 3 + column} onClick={clickFor(record)} />
                ))}
              </div>
            );
          })}
        </div>
      </div>
    </ContextMenu>
  );
}
