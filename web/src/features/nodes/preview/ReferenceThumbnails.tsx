// The first four wired media, small, at the preview's bottom-left corner.
import type { ReferencePreview } from "../../runs";
import { Tooltip } from "../../../ui";
import { safeMediaSource } from "../mediaSource";

const SHOWN = 4;

export function ReferenceThumbnails({ previews, altPrefix }: { previews: readonly ReferencePreview[]; altPrefix?: string }) {
  if (previews.length === 0) return null;
  return (
    <div className="reference-thumbnails">
      {previews.slice(0, SHOWN).map((preview, index) => {
        const src = safeMediaSource(preview.previewSrc);
        return (
          <Tooltip key={`${index}:${preview.edgeId}`} content={preview.sourceTitle}>
            <div className="reference-thumbnail">
              {preview.mediaType === "video" ? (
                <video src={src} muted playsInline preload="metadata" aria-label={preview.sourceTitle} />
              ) : (
                <img src={src} alt={altPrefix ? `${altPrefix}${index + 1}` : ""} draggable={false} />
              )}
            </div>
          </Tooltip>
        );
      })}
    </div>
  );
}
