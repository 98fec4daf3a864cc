// The first four wired media, small, at the preview's bottom-left corner.
import type { ReferencePreview } from "../../runs";
import { Tooltip } from "../../../ui";
import { useMediaServerUrl } from "../../media";
import { safeMediaSource } from "../mediaSource";

const SHOWN = 4;

/** The web view's player cannot stream the asset protocol: a wired video streams from the media server. */
function VideoThumbnail({ preview }: { preview: ReferencePreview }) {
  const src = useMediaServerUrl(safeMediaSource(preview.url));
  return <video src={src} muted playsInline preload="metadata" aria-label={preview.sourceTitle} />;
}

export function ReferenceThumbnails({ previews, altPrefix }: { previews: readonly ReferencePreview[]; altPrefix?: string }) {
  if (previews.length === 0) return null;
  return (
    <div className="reference-thumbnails">
      {previews.slice(0, SHOWN).map((preview, index) => {
        return (
          <Tooltip key={`${index}:${preview.edgeId}`} content={preview.sourceTitle}>
            <div className="reference-thumbnail">
              {preview.mediaType === "video" ? (
                <VideoThumbnail preview={preview} />
              ) : (
                <img src={safeMediaSource(preview.previewSrc)} alt={altPrefix ? `${altPrefix}${index + 1}` : ""} draggable={false} />
              )}
            </div>
          </Tooltip>
        );
      })}
    </div>
  );
}
