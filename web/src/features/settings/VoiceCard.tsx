// One saved voice: its name (renamed on leaving the field), a preview player and delete.
import { useEffect, useRef, useState } from "react";
import { Music, Pause, Play, Trash2 } from "lucide-react";
import { useMediaServerUrl } from "../media";
import { formatRelativeTime } from "../../core/formatRelativeTime";

export interface VoiceCardProps {
  id: string;
  name: string;
  voiceId: string;
  previewUrl: string | null;
  createdAt: number;
  isPlaying: boolean;
  onPlay(id: string): void;
  onStop(): void;
  /** May answer with a promise; once it settles the field shows the stored name, changed or not. */
  onRename(id: string, name: string): void | Promise<void>;
  onDelete(id: string): void;
}

export function VoiceCard({ id, name, voiceId, previewUrl, createdAt, isPlaying, onPlay, onStop, onRename, onDelete }: VoiceCardProps) {
  const [pendingName, setPendingName] = useState(name);
  useEffect(() => setPendingName(name), [name]);
  const storedName = useRef(name);
  storedName.current = name;
  const audio = useRef<HTMLAudioElement>(null);
  const playingRef = useRef(isPlaying);
  playingRef.current = isPlaying;
  const address = useMediaServerUrl(previewUrl);

  // Whenever this card stops being the playing one, its audio stops and rewinds.
  useEffect(() => {
    const element = audio.current;
    if (!isPlaying && element) {
      element.pause();
      element.currentTime = 0;
    }
  }, [isPlaying]);

  const commitName = () => {
    const trimmed = pendingName.trim();
    // A blank name keeps the stored one, and the field shows it again.
    if (!trimmed) {
      setPendingName(name);
      return;
    }
    // A rename that the store refused leaves the stored name, which the field then shows again.
    if (trimmed !== name) void Promise.resolve(onRename(id, pendingName)).then(() => setPendingName(storedName.current));
  };

  // A pause that this card made because another preview started must not stop that other one.
  const stoppedByPlayer = () => {
    if (playingRef.current) onStop();
  };

  const togglePlay = () => {
    const element = audio.current;
    if (!element || !address) return;
    if (isPlaying) {
      element.pause();
      element.currentTime = 0;
      onStop();
      return;
    }
    onPlay(id);
    element.play().catch(() => onStop());
  };

  return (
    <div className="voice-card">
      <div className="voice-card-row">
        <div className="voice-card-icon" aria-hidden="true">
          <Music size={16} />
        </div>
        <div className="voice-card-names">
          <input
            className="voice-card-name"
            value={pendingName}
            aria-label="Voice name"
            spellCheck={false}
            onChange={(event) => setPendingName(event.target.value)}
            onBlur={commitName}
            onKeyDown={(event) => {
              if (event.key === "Enter") event.currentTarget.blur();
            }}
          />
          <span className="voice-card-id" title={voiceId}>
            {voiceId}
          </span>
        </div>
        {address && (
          <>
            <audio ref={audio} src={address} preload="none" onPlay={() => onPlay(id)} onPause={stoppedByPlayer} onEnded={stoppedByPlayer} />
            <button
              type="button"
              className="icon-btn voice-card-play"
              aria-label={isPlaying ? "Pause preview" : "Play preview"}
              onClick={togglePlay}
            >
              {isPlaying ? <Pause size={14} /> : <Play size={14} />}
            </button>
          </>
        )}
        <button type="button" className="icon-btn voice-card-delete" aria-label={`Delete ${name}`} onClick={() => onDelete(id)}>
          <Trash2 size={14} />
        </button>
      </div>
      <div className="voice-card-footer">
        <span>Saved {formatRelativeTime(createdAt)}</span>
        {address ? <span className="voice-card-ready">Preview ready</span> : <span>No preview</span>}
      </div>
    </div>
  );
}
