// The canvas node for speech, music and sound: plays its latest result in place and, for
// voice-cloning models, shows the captured voice id and saves it into the voice library.
import { memo, useEffect, useRef, useState } from "react";
import type { NodeProps } from "@xyflow/react";
import { Music, Pause, Play } from "lucide-react";
import type { AudioNodeData, WorkflowNode } from "../../../core/graph";
import { isVoiceCloningModel } from "../../runs";
import { useVoiceStore } from "../../voices";
import { NodeColors } from "../colors";
import { GenerationNodeFrame } from "../frame/GenerationNodeFrame";
import { AudioKindSettings } from "../frame/kindSettings";
import { useMediaServerUrl } from "../../media";
import { safeMediaSource } from "../mediaSource";
import { SavedMark } from "../preview/SavedMark";
import { SaveVoiceDialog } from "./SaveVoiceDialog";
import { VoiceIdStrip } from "./VoiceIdStrip";
import { WaveformBars } from "./WaveformBars";
import "./AudioNode.css";

type AudioFlowNode = WorkflowNode & { data: AudioNodeData; type: "AudioNode" };

const MODEL_SWITCH_PATCH = { voiceId: null, voiceName: null };

// The library is read once per page, by whichever Audio node is drawn first.
let voiceLibraryRequested = false;
function useVoiceLibrary() {
  useEffect(() => {
    if (voiceLibraryRequested || useVoiceStore.getState().hasLoaded) return;
    voiceLibraryRequested = true;
    void useVoiceStore.getState().refresh();
  }, []);
}

export const AudioNode = memo(function AudioNode({ id, data, selected }: NodeProps<AudioFlowNode>) {
  useVoiceLibrary();
  const audioRef = useRef<HTMLAudioElement>(null);
  const [playing, setPlaying] = useState(false);
  const [saveOpen, setSaveOpen] = useState(false);
  // A stored output is outside input: only web, data and local-file sources are played.
  const url = useMediaServerUrl(safeMediaSource(data.lastOutputUrl));
  const voiceId = typeof data.voiceId === "string" && data.voiceId ? data.voiceId : undefined;
  const showVoice = voiceId !== undefined && isVoiceCloningModel(data.model);

  const toggle = () => {
    const audio = audioRef.current;
    if (!audio) return;
    if (playing) audio.pause();
    else audio.play().catch(() => {});
  };

  return (
    <GenerationNodeFrame
      id={id}
      data={data}
      selected={selected}
      settings={AudioKindSettings}
      modelSwitchPatch={MODEL_SWITCH_PATCH}
      overlays={
        showVoice && (
          <SaveVoiceDialog
            open={saveOpen}
            onOpenChange={setSaveOpen}
            nodeId={id}
            voiceId={voiceId}
            voiceName={data.voiceName ?? null}
            previewUrl={data.lastOutputUrl ?? null}
          />
        )
      }
    >
      <div className="audio-node-body">
        {data.lastOutputUrl ? (
          <>
            <audio
              ref={audioRef}
              src={url}
              hidden
              onPlay={() => setPlaying(true)}
              onPause={() => setPlaying(false)}
              onEnded={() => setPlaying(false)}
            />
            <WaveformBars playing={playing} />
            <button
              type="button"
              className="audio-node-play nodrag"
              aria-label={playing ? "Pause" : "Play"}
              title={playing ? "Pause" : "Play"}
              onPointerDown={(event) => event.stopPropagation()}
              onClick={toggle}
            >
              {playing ? <Pause size={18} /> : <Play size={18} />}
            </button>
            {showVoice && <VoiceIdStrip voiceId={voiceId} onSave={() => setSaveOpen(true)} />}
          </>
        ) : (
          <Music size={40} className="audio-node-empty" aria-hidden="true" />
        )}
        {data.lastSavedPath && <SavedMark color={NodeColors.orange} />}
      </div>
    </GenerationNodeFrame>
  );
});
