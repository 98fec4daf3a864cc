// One saved generation as a square tile: a preview by media type, a caption on hover, and a
// drag that carries the record to the canvas. The tile's menu is the grid's one shared menu,
// opened for the tile that is right-clicked (or given the menu key); see GalleryGrid.
import { memo, useEffect, useState, type KeyboardEvent, type SyntheticEvent } from "react";
import { Sparkles } from "lucide-react";
import { openContextMenuFromKeyboard } from "../../ui";
import { toDisplayUrl, useMediaServerUrl } from "../media";
import type { GenerationRecord } from "./generations";
import { formatTimeAgo, writeGenerationDrag } from "./galleryRules";
import { videoStills } from "./videoStills";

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
 * The video's first frame as a picture, cropped to fill the tile like the pictures. The frame is
 * drawn from the media server's stream (the web view's player cannot stream the asset
 * protocol) by the shared queue, after the tiles were painted; until then the tile is dark.
 */
function VideoPreview({ filePath }: { filePath: string }) {
  const url = useMediaServerUrl(filePath);
  const [drawn, setDrawn] = useState<{ url: string; still: string } | undefined>(undefined);
  const still = url ? (drawn?.url === url ? drawn.still : videoStills.cached(url)) : undefined;
  useEffect(() => {
    if (!url || videoStills.cached(url) !== undefined) return;
    return videoStills.request(url, (still) => setDrawn({ url, still }));
  }, [url]);
  if (!still) return null;
  return <img className="gallery-tile-media" data-loaded="" src={still} alt="" draggable={false} />;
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
