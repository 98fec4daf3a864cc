// One saved generation as a square tile: a preview by media type, a caption on hover, and a
// drag that carries the record to the canvas. The tile's menu is the grid's one shared menu,
// opened for the tile that is right-clicked (or given the menu key); see GalleryGrid.
import { memo, useEffect, useRef, type KeyboardEvent, type SyntheticEvent } from "react";
import { Sparkles } from "lucide-react";
import { openContextMenuFromKeyboard } from "../../ui";
import { toDisplayUrl, useMediaServerUrl } from "../media";
import type { GenerationRecord } from "./generations";
import { formatTimeAgo, writeGenerationDrag } from "./galleryRules";
import { attachInTurn } from "./sourceTurns";

export interface GalleryTileProps {
  record: GenerationRecord;
  /** The record's place in the list: the grid's menu finds the record of a tile by it. */
  index: number;
  onClick(): void;
}

// The loaded flag lives on the picture itself: a tile keeps no state, and its style sheet shows
// the picture and drops the pulsing placeholder once it is set.
const markLoaded = (event: SyntheticEvent<HTMLImageElement>) => {
  event.currentTarget.dataset.loaded = "";
};

/** The menu key and Shift+F10 open the tile's menu at its centre, not the whole list's. */
function openMenuFromKeyboard(event: KeyboardEvent<HTMLElement>) {
  if (openContextMenuFromKeyboard(event)) event.stopPropagation();
}

/**
 * A muted, paused video showing its first frame. It streams from the media server (the web
 * view's player cannot stream the asset protocol) and takes its source in its own frame, after
 * the tiles were painted, so that videos never hold up the first tiles.
 */
function VideoPreview({ filePath }: { filePath: string }) {
  const url = useMediaServerUrl(filePath);
  const video = useRef<HTMLVideoElement>(null);
  useEffect(() => {
    const element = video.current;
    if (!url || !element) return;
    return attachInTurn(() => {
      element.src = url;
    });
  }, [url]);
  return <video ref={video} className="gallery-tile-media" data-loaded="" muted playsInline preload="metadata" />;
}

function Preview({ record }: { record: GenerationRecord }) {
  if (record.mediaType === "image") {
    return (
      <>
        <img
          className="gallery-tile-media"
          src={toDisplayUrl(record.filePath)}
          alt={record.prompt || "Generated image"}
          loading="lazy"
          decoding="async"
          draggable={false}
          onLoad={markLoaded}
        />
        <span className="gallery-tile-pulse" aria-hidden="true" />
      </>
    );
  }
  if (record.mediaType === "video") {
    return <VideoPreview filePath={record.filePath} />;
  }
  return (
    <span className="gallery-tile-placeholder">
      <Sparkles size={18} aria-hidden="true" />
      <span>{record.mediaType}</span>
    </span>
  );
}

// The caption shows two lines at most; a prompt of any length must not cost a layout of all of it.
const captionText = (prompt: string) => (prompt.length > 300 ? `${prompt.slice(0, 300)}…` : prompt);

export const GalleryTile = memo(function GalleryTile({ record, index, onClick }: GalleryTileProps) {
  const label = record.prompt || record.modelId || record.mediaType;
  return (
    <button
      type="button"
      role="listitem"
      className="gallery-tile"
      aria-label={captionText(label)}
      data-media-type={record.mediaType}
      data-index={index}
      draggable
      onClick={onClick}
      onKeyDown={openMenuFromKeyboard}
      onDragStart={(event) => writeGenerationDrag(event.dataTransfer, record)}
    >
      <Preview record={record} />
      {record.mediaType !== "image" && <span className="gallery-tile-badge">{record.mediaType}</span>}
      <span className="gallery-tile-caption">
        {record.prompt && <span className="gallery-tile-prompt">{captionText(record.prompt)}</span>}
        <span className="gallery-tile-age">{formatTimeAgo(record.createdAt)}</span>
      </span>
    </button>
  );
});
