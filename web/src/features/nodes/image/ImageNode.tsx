// The Image node: the latest picture, wired references, copy and full-screen view.
import { useState } from "react";
import type { NodeProps } from "@xyflow/react";
import { Copy, ImageIcon, Maximize2 } from "lucide-react";
import type { ImageNodeData, WorkflowNode } from "../../../core/graph";
import { previewAspectRatio } from "../../../core/models";
import { toDisplayUrl } from "../../media";
import { ContextMenu } from "../../../ui";
import { NodeColors } from "../colors";
import { copyImageToClipboard } from "../copyImageToClipboard";
import { GenerationNodeFrame, useNodeFrame } from "../frame/GenerationNodeFrame";
import { ImageKindSettings } from "../frame/kindSettings";
import { ImageLightbox } from "../ImageLightbox";
import { isLoadableMedia } from "../mediaSource";
import { HoverButton, HoverButtons } from "../preview/HoverButton";
import { ReferenceThumbnails } from "../preview/ReferenceThumbnails";
import { SavedMark } from "../preview/SavedMark";

function ImagePreview({ data, onFullscreen, onCopy }: { data: ImageNodeData; onFullscreen(): void; onCopy(): void }) {
  const { config, upstream } = useNodeFrame();
  const output = isLoadableMedia(data.lastOutputUrl) ? data.lastOutputUrl : undefined;
  return (
    <div className="preview-area" style={{ aspectRatio: previewAspectRatio(config, data.inputs ?? {}) }}>
      {output ? (
        <img className="preview-result" src={toDisplayUrl(output)} alt="Generated output" draggable={false} />
      ) : (
        <ImageIcon className="preview-placeholder" size={32} aria-hidden="true" />
      )}
      <ReferenceThumbnails previews={upstream.previews} altPrefix="Reference " />
      <HoverButtons>
        <HoverButton label="Copy to Clipboard" disabled={!data.lastOutputUrl} onClick={onCopy}>
          <Copy size={14} />
        </HoverButton>
        <HoverButton label="Fullscreen" disabled={!data.lastOutputUrl} onClick={onFullscreen}>
          <Maximize2 size={14} />
        </HoverButton>
      </HoverButtons>
      {data.lastSavedPath && <SavedMark color={NodeColors.emerald} />}
    </div>
  );
}

export function ImageNode({ id, data, selected }: NodeProps<WorkflowNode>) {
  const image = data as ImageNodeData;
  const [fullscreen, setFullscreen] = useState(false);
  const hasOutput = Boolean(image.lastOutputUrl);
  const copy = () => void copyImageToClipboard(image.lastSavedPath || image.lastOutputUrl);
  const lightboxSrc = isLoadableMedia(image.lastOutputUrl) ? toDisplayUrl(image.lastOutputUrl) : undefined;
  return (
    <GenerationNodeFrame
      id={id}
      data={image}
      selected={selected}
      settings={ImageKindSettings}
      wrapPreview={(preview) => (
        <ContextMenu
          contentClassName="node-context-menu"
          items={[
            { label: "Copy Image", icon: <Copy size={14} />, disabled: !hasOutput, onSelect: copy },
            { label: "View Fullscreen", icon: <Maximize2 size={14} />, disabled: !hasOutput, onSelect: () => setFullscreen(true) },
          ]}
        >
          {preview}
        </ContextMenu>
      )}
      overlays={fullscreen && <ImageLightbox src={lightboxSrc} onClose={() => setFullscreen(false)} />}
    >
      <ImagePreview data={image} onCopy={copy} onFullscreen={() => setFullscreen(true)} />
    </GenerationNodeFrame>
  );
}
