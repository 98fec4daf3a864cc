// The canvas page's side panel of saved generations: search, a virtual grid of tiles, a detail
// view. It stays mounted while closed, so the list and the search text survive a reopening.
import { useEffect, useRef, useState } from "react";
import { flushSync } from "react-dom";
import { ArrowLeft, Search, X } from "lucide-react";
import { onGenerationSaved } from "./generationEvents";
import { openGenerationsDatabase, type GenerationRecord } from "./generations";
import { GalleryGrid } from "./GalleryGrid";
import { GenerationDetail } from "./GenerationDetail";
import { copyPath } from "./copyPath";
import { useGalleryRecords } from "./useGalleryRecords";
import { useShownWithAnswer } from "../../ui";
import "./GalleryPanel.css";

export interface GalleryPanelProps {
  open: boolean;
  onClose(): void;
}

export function GalleryPanel({ open, onClose }: GalleryPanelProps) {
  const { records, loading, firstLoadDone, load, remove } = useGalleryRecords();
  const [searchText, setSearchText] = useState("");
  const [detail, setDetail] = useState<GenerationRecord | null>(null);
  const [answered, setAnswered] = useState(false);
  const shown = useShownWithAnswer(open, answered);
  const searchRef = useRef<HTMLInputElement>(null);
  const textRef = useRef(searchText);
  textRef.current = searchText;
  const onCloseRef = useRef(onClose);
  onCloseRef.current = onClose;
  const detailRef = useRef(detail);
  detailRef.current = detail;

  // The database opens (and its table is checked) while the canvas starts, not on the first press.
  useEffect(() => {
    openGenerationsDatabase().catch(() => undefined);
  }, []);

  // Opening: load with the stored text, listen for saved generations, focus the field shortly after.
  // The panel slides in with that first answer (see useShownWithAnswer).
  useEffect(() => {
    if (!open) {
      setDetail(null);
      setAnswered(false);
      return;
    }
    void load(textRef.current).then(() => flushSync(() => setAnswered(true)));
    const unsubscribe = onGenerationSaved(() => void load(textRef.current));
    const focus = window.setTimeout(() => searchRef.current?.focus(), 200);
    return () => {
      unsubscribe();
      window.clearTimeout(focus);
    };
  }, [open, load]);

  // Escape leaves the detail view first, then closes the panel.
  useEffect(() => {
    if (!open) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || event.defaultPrevented) return;
      if (detailRef.current) setDetail(null);
      else onCloseRef.current();
    };
    window.addEventListener("keydown", onKeyDown);
    return () => window.removeEventListener("keydown", onKeyDown);
  }, [open]);

  const onSearch = (text: string) => {
    setSearchText(text);
    void load(text);
  };

  return (
    <aside className={`gallery-panel${shown ? " is-open" : ""}`} aria-label="Gallery" aria-hidden={!shown} inert={!shown}>
      <header className="gallery-header">
        {detail ? (
          <>
            <button type="button" className="icon-btn" aria-label="Back to the list" title="Back to the list" onClick={() => setDetail(null)}>
              <ArrowLeft size={16} />
            </button>
            <h2>Details</h2>
          </>
        ) : (
          <>
            <h2>Gallery</h2>
            {records.length > 0 && <span className="gallery-count">{records.length}</span>}
          </>
        )}
        <button type="button" className="icon-btn gallery-close" aria-label="Close gallery" title="Close gallery" onClick={onClose}>
          <X size={16} />
        </button>
      </header>
      {detail ? (
        <GenerationDetail record={detail} onReveal={() => copyPath(detail)} />
      ) : (
        <>
          <label className="gallery-search">
            <Search size={14} aria-hidden="true" />
            <input
              ref={searchRef}
              type="search"
              value={searchText}
              placeholder="Search by prompt or model…"
              aria-label="Search by prompt or model"
              spellCheck={false}
              onChange={(event) => onSearch(event.target.value)}
            />
          </label>
          {loading && !firstLoadDone ? (
            <div className="gallery-spinner" role="status" aria-label="Loading" />
          ) : (
            <GalleryGrid records={records} onClickRecord={setDetail} onDeleteRecord={(r) => void remove(r)} onRevealRecord={copyPath} />
          )}
        </>
      )}
    </aside>
  );
}
