// One saved generation as a square tile: a preview by media type, a caption on hover, a right-
// click menu, and a drag that carries the record to the canvas.
import { memo, useRef, useState } from "react";
import { Clock, Copy, FolderOpen, Sparkles, Trash2 } from "lucide-react";
import { ContextMenu } from "../../ui";
import { toDisplayUrl } from "../media";
import type { GenerationRecord } from "./generations";
import { formatTimeAgo, writeGenerationDrag } from "./galleryRules";
import { copyPath } from "./copyPath";

export interface GalleryTileProps {
  record: GenerationRecord;
  onClick(): void;
  onDelete(): void;
  onReveal(): void;
}

function Preview({ record }: { record: GenerationRecord }) {
  const [loaded, setLoaded] = useState(false);
  if (record.mediaType === "image") {
    return (
      <>
        {!loaded && <div className="gallery-tile-pulse" aria-hidden="true" />}
        <img
          className={`gallery-tile-media${loaded ? " is-loaded" : ""}`}
          src={toDisplayUrl(record.filePath)}
          alt={record.prompt || "Generated image"}
          loading="lazy"
          decoding="async"
          draggable={false}
          onLoad={() => setLoaded(true)}
        />
      </>
    );
  }
  if (record.mediaType === "video") {
    return <video className="gallery-tile-media is-loaded" src={toDisplayUrl(record.filePath)} muted playsInline preload="metadata" />;
  }
  return (
    <div className="gallery-tile-placeholder">
      <Sparkles size={18} aria-hidden="true" />
      <span>{record.mediaType}</span>
    </div>
  );
}

// The caption shows two lines at most; a prompt of any length must not cost a layout of all of it.
const captionText = (prompt: string) => (prompt.length > 300 ? `${prompt.slice(0, 300)}…` : prompt);

export const GalleryTile = memo(function GalleryTile({ record, onClick, onDelete, onReveal }: GalleryTileProps) {
  const label = record.prompt || record.modelId || record.mediaType;
  // A click that arrives while the tile's menu is open (the release of the button that opened
  // it, on some input paths) belongs to the menu, not to the tile.
  const menuOpen = useRef(false);
  return (
    <ContextMenu
      contentClassName="gallery-tile-menu"
      onOpenChange={(open) => (menuOpen.current = open)}
      items={[
        { label: "Copy Path", icon: <Copy size={14} />, onSelect: () => copyPath(record) },
        { label: "Reveal in Explorer", icon: <FolderOpen size={14} />, onSelect: onReveal },
        { kind: "separator" },
        { label: "Delete", icon: <Trash2 size={14} />, danger: true, onSelect: onDelete },
      ]}
    >
      <button
        type="button"
        role="listitem"
        className="gallery-tile"
        aria-label={captionText(label)}
        data-media-type={record.mediaType}
        draggable
        onClick={() => {
          if (!menuOpen.current) onClick();
        }}
        onDragStart={(event) => writeGenerationDrag(event.dataTransfer, record)}
      >
        <Preview record={record} />
        {record.mediaType !== "image" && <span className="gallery-tile-badge">{record.mediaType}</span>}
        <span className="gallery-tile-caption">
          {record.prompt && <span className="gallery-tile-prompt">{captionText(record.prompt)}</span>}
          <span className="gallery-tile-age">
            <Clock size={10} aria-hidden="true" />
            {formatTimeAgo(record.createdAt)}
          </span>
        </span>
      </button>
    </ContextMenu>
  );
});
