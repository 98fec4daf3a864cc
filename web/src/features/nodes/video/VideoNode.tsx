// The Video node: the latest video with a play button, wired references and a full-screen player.
import { useEffect, useRef, useState, type SyntheticEvent } from "react";
import type { NodeProps } from "@xyflow/react";
import { Maximize2, Video } from "lucide-react";
import type { VideoNodeData, WorkflowNode } from "../../../core/graph";
import { previewAspectRatio } from "../../../core/models";
import { ModalDialog, ModalDialogContent, ModalDialogTitle, Tooltip } from "../../../ui";
import { NodeColors } from "../colors";
import { GenerationNodeFrame, useNodeFrame } from "../frame/GenerationNodeFrame";
import { VideoKindSettings } from "../frame/kindSettings";
import { useMediaServerUrl } from "../../media";
import { safeMediaSource } from "../mediaSource";
import { HoverButton, HoverButtons } from "../preview/HoverButton";
import { ReferenceThumbnails } from "../preview/ReferenceThumbnails";
import { SavedMark } from "../preview/SavedMark";

const stop = (event: SyntheticEvent) => event.stopPropagation();

/** The stored value the node plays: its output, else a source path that older projects carry. */
export function videoSourceOf(data: VideoNodeData): string | undefined {
  return safeMediaSource(data.lastOutputUrl || data.sourcePath || undefined);
}

function InlinePlayer({ src }: { src: string | undefined }) {
  const video = useRef<HTMLVideoElement>(null);
  const [playing, setPlaying] = useState(false);

  useEffect(() => {
    setPlaying(false);
    const el = video.current;
    if (!src && el) {
      el.pause();
      el.currentTime = 0;
    }
  }, [src]);

  if (!src) return null;
  const toggle = () => {
    const el = video.current;
    if (!el) return;
    if (el.paused) el.play().catch(() => undefined);
    else el.pause();
  };
  return (
    <>
      <video
        ref={video}
        className="preview-result"
        src={src}
        playsInline
        onPlay={() => setPlaying(true)}
        onPause={() => setPlaying(false)}
        onEnded={() => setPlaying(false)}
      />
      <Tooltip content={playing ? "Pause" : "Play"}>
        <button
          type="button"
          className="video-play-button nodrag"
          aria-label={playing ? "Pause" : "Play"}
          onPointerDown={stop}
          onClick={(event) => {
            event.stopPropagation();
            toggle();
          }}
        >
          {playing ? <span className="video-pause-square" /> : <span className="video-play-triangle" />}
        </button>
      </Tooltip>
    </>
  );
}

function VideoPreview({ data, onFullscreen }: { data: VideoNodeData; onFullscreen(): void }) {
  const { config, upstream } = useNodeFrame();
  const src = useMediaServerUrl(videoSourceOf(data));
  return (
    <div className="preview-area" style={{ aspectRatio: previewAspectRatio(config, data.inputs ?? {}) }}>
      {src ? <InlinePlayer src={src} /> : <Video className="preview-placeholder" size={32} aria-hidden="true" />}
      <ReferenceThumbnails previews={upstream.previews} />
      <HoverButtons>
        <HoverButton label="Fullscreen" disabled={!data.lastOutputUrl && !data.sourcePath} onClick={onFullscreen}>
          <Maximize2 size={14} />
        </HoverButton>
      </HoverButtons>
      {data.lastSavedPath && <SavedMark color={NodeColors.emerald} />}
    </div>
  );
}

function VideoFullscreen({ data, onClose }: { data: VideoNodeData; onClose(): void }) {
  const src = useMediaServerUrl(videoSourceOf(data));
  return (
    <ModalDialog open onOpenChange={(open: boolean) => !open && onClose()}>
      <ModalDialogContent className="video-fullscreen nodrag nopan nowheel nokey" wideMaxWidth="1024px">
        <ModalDialogTitle className="sr-only">Video preview</ModalDialogTitle>
        {src ? (
          <video className="video-fullscreen-player" src={src} controls playsInline />
        ) : (
          <div className="video-fullscreen-waiting">
            <Video size={40} aria-hidden="true" />
          </div>
        )}
      </ModalDialogContent>
    </ModalDialog>
  );
}

export function VideoNode({ id, data, selected }: NodeProps<WorkflowNode>) {
  const video = data as VideoNodeData;
  const [fullscreen, setFullscreen] = useState(false);
  return (
    <GenerationNodeFrame
      id={id}
      data={video}
      selected={selected}
      settings={VideoKindSettings}
      overlays={fullscreen && <VideoFullscreen data={video} onClose={() => setFullscreen(false)} />}
    >
      <VideoPreview data={video} onFullscreen={() => setFullscreen(true)} />
    </GenerationNodeFrame>
  );
}
