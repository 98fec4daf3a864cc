// The canvas's input node: one local image, video or audio file, copied into the uploads folder,
// offered on its output for the generation nodes wired to it.
import { memo, useEffect, useState } from "react";
import type { NodeProps } from "@xyflow/react";
import { FileUp, Image as ImageIcon, Maximize2, Music, Video } from "lucide-react";
import type { MediaUploadNodeData, WorkflowNode } from "../../../core/graph";
import { copyMediaUploadFromPath, invoke } from "../../../platform";
import { ModalDialog, ModalDialogContent, ModalDialogTitle } from "../../../ui";
import { useWorkflowStore } from "../../projects";
import { toDisplayUrl } from "../../media";
import { NodeColors } from "../colors";
import { OutputHandle } from "../OutputHandle";
import { NodeHeaderBar, NodeShell } from "../frame/NodeShell";
import { safeMediaSource } from "../mediaSource";
import { HoverButton, HoverButtons } from "../preview/HoverButton";
import { FullscreenAudioPlayer, FullscreenVideoPlayer } from "./FullscreenPlayers";
import { InlineAudioPlayer } from "./InlineAudioPlayer";
import { pickAndCopyMedia, repairUploadNode, type MediaCopyDeps } from "./mediaCopy";
import { VideoHoverPreview } from "./VideoHoverPreview";
import "./MediaUploadNode.css";

type MediaUploadFlowNode = WorkflowNode & { data: MediaUploadNodeData; type: "MediaUploadNode" };

const copyDeps: MediaCopyDeps = {
  openFileDialog: (options) => invoke("plugin:dialog|open", { options }),
  copyToUploads: copyMediaUploadFromPath,
  openWorkflowId: () => useWorkflowStore.getState().id,
  updateNode: (nodeId, patch) => useWorkflowStore.getState().updateNode(nodeId, patch),
};

const stopPointer = (event: { stopPropagation(): void }) => event.stopPropagation();

function kindOf(data: MediaUploadNodeData): "image" | "video" | "audio" {
  return data.outputType === "audio" || data.outputType === "video" ? data.outputType : "image";
}

const HEADER: Record<"image" | "video" | "audio", { icon: typeof Music; label: string }> = {
  audio: { icon: Music, label: "Audio" },
  video: { icon: Video, label: "Video" },
  image: { icon: ImageIcon, label: "Image" },
};

function MediaPreview({ kind, mediaUrl }: { kind: "image" | "video" | "audio"; mediaUrl: string }) {
  if (kind === "audio") return <InlineAudioPlayer absolutePath={mediaUrl} />;
  if (kind === "video") return <VideoHoverPreview absolutePath={mediaUrl} />;
  const src = safeMediaSource(mediaUrl);
  return <img className="media-upload-image" src={src && toDisplayUrl(src)} alt="" draggable={false} />;
}

function FullscreenMedia({ kind, mediaUrl }: { kind: "image" | "video" | "audio"; mediaUrl: string | null }) {
  if (!mediaUrl) {
    return (
      <div className="media-upload-fullscreen-empty">
        <FileUp size={40} aria-hidden="true" />
      </div>
    );
  }
  if (kind === "audio") return <FullscreenAudioPlayer absolutePath={mediaUrl} />;
  if (kind === "video") return <FullscreenVideoPlayer absolutePath={mediaUrl} />;
  const src = safeMediaSource(mediaUrl);
  return <img className="media-upload-fullscreen-image" src={src && toDisplayUrl(src)} alt="" draggable={false} />;
}

export const MediaUploadNode = memo(function MediaUploadNode({ id, data, selected }: NodeProps<MediaUploadFlowNode>) {
  const workflowId = useWorkflowStore((s) => s.id);
  const [fullscreen, setFullscreen] = useState(false);
  const mediaUrl = typeof data.mediaUrl === "string" && data.mediaUrl ? data.mediaUrl : null;
  const hasMedia = mediaUrl !== null;
  const running = data.runState === "running";
  const kind = kindOf(data);

  // A dead "blob:" address, or a copy that a reload left "running" with nothing behind it.
  useEffect(() => {
    const patch = repairUploadNode(workflowId, id, {
      runState: data.runState,
      mediaUrl,
      fileName: data.fileName,
      mimeType: data.mimeType,
      outputType: data.outputType,
    });
    if (patch) useWorkflowStore.getState().updateNode(id, patch);
    // Checked when the node is shown and when its media or run state change.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [workflowId, id, mediaUrl, data.runState]);

  const { icon: HeaderIcon, label } = hasMedia ? HEADER[kind] : { icon: FileUp, label: "Upload" };
  const ring = kind === "audio" ? NodeColors.sky : kind === "video" ? NodeColors.emerald : NodeColors.violet;

  return (
    <NodeShell
      selected={selected}
      kind="MediaUploadNode"
      outside={
        <>
          <OutputHandle color={ring} />
          <ModalDialog open={fullscreen} onOpenChange={setFullscreen}>
            <ModalDialogContent className="media-upload-fullscreen nodrag nopan nowheel nokey" wideMaxWidth="none">
              <ModalDialogTitle className="sr-only">{data.title}</ModalDialogTitle>
              <FullscreenMedia kind={kind} mediaUrl={mediaUrl} />
            </ModalDialogContent>
          </ModalDialog>
        </>
      }
    >
      <NodeHeaderBar
        icon={<HeaderIcon size={16} className="media-upload-header-icon" aria-hidden="true" />}
        title={data.title}
        right={<span className="media-upload-header-label">{label}</span>}
      />
      <div className={`media-upload-frame${selected ? " is-selected" : ""}`}>
        {running && <div className="media-upload-progress" aria-hidden="true" />}
        {hasMedia ? (
          <div className="media-upload-media nodrag" onPointerDown={stopPointer}>
            <MediaPreview kind={kind} mediaUrl={mediaUrl} />
          </div>
        ) : (
          <div className="media-upload-placeholder">
            <FileUp size={32} aria-hidden="true" />
          </div>
        )}
        <HoverButtons>
          <HoverButton label="Fullscreen" disabled={!hasMedia} onClick={() => setFullscreen(true)}>
            <Maximize2 size={14} />
          </HoverButton>
        </HoverButtons>
        {(!hasMedia || selected) && (
          <div className="media-upload-centre">
            <button
              type="button"
              className="media-upload-button nodrag"
              disabled={running}
              onPointerDown={stopPointer}
              onClick={() => void pickAndCopyMedia(id, copyDeps)}
            >
              {running ? "Copying…" : hasMedia ? "Replace" : "Upload"}
            </button>
          </div>
        )}
      </div>
      {data.errorMessage && (
        <p className="media-upload-error" title={data.errorMessage}>
          {data.errorMessage}
        </p>
      )}
    </NodeShell>
  );
});
