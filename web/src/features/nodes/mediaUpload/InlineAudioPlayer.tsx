// A compact player for an uploaded audio file: one play/pause button and the file's name.
import { useRef, useState } from "react";
import { Music, Pause, Play } from "lucide-react";
import { useMediaServerUrlOfPath } from "../../media";
import { fileNameOfPath } from "../../../core/mediaFiles";

export function InlineAudioPlayer({ absolutePath }: { absolutePath: string }) {
  const url = useMediaServerUrlOfPath(absolutePath);
  const audioRef = useRef<HTMLAudioElement>(null);
  const [playing, setPlaying] = useState(false);

  const toggle = () => {
    const audio = audioRef.current;
    if (!audio) return;
    if (playing) audio.pause();
    else audio.play().catch(() => {});
  };

  return (
    <div className="inline-audio-player">
      <audio
        ref={audioRef}
        src={url}
        preload="metadata"
        onPlay={() => setPlaying(true)}
        onPause={() => setPlaying(false)}
        onEnded={() => setPlaying(false)}
      />
      <button
        type="button"
        className="inline-audio-player-button nodrag"
        aria-label={playing ? "Pause" : "Play"}
        disabled={!url}
        onPointerDown={(event) => event.stopPropagation()}
        onClick={toggle}
      >
        {playing ? <Pause size={20} /> : <Play size={20} />}
      </button>
      <span className="inline-audio-player-name">
        <Music size={12} aria-hidden="true" />
        <span className="inline-audio-player-file">{fileNameOfPath(absolutePath)}</span>
      </span>
    </div>
  );
}
