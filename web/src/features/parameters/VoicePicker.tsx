// A voice id field with a menu of the saved voices, a library button and a preview player.
import { useEffect, useRef, useState } from "react";
import { ChevronDown, Library, Pause, Play } from "lucide-react";
import { DropdownMenu, type MenuEntry } from "../../ui";
import { useMediaServerUrl } from "../media";
import { useVoiceStore } from "../voices";

export interface VoicePickerProps {
  value: string;
  onChange(value: string): void;
  disabled?: boolean;
  onOpenLibrary(): void;
}

export function VoicePicker({ value, onChange, disabled, onOpenLibrary }: VoicePickerProps) {
  // The library is read here, where it is shown: the panel of any other model neither waits for
  // it nor draws again when it lands.
  const voices = useVoiceStore((s) => s.voices);
  const voicesLoaded = useVoiceStore((s) => s.hasLoaded);
  useEffect(() => {
    if (!voicesLoaded) void useVoiceStore.getState().refresh();
  }, [voicesLoaded]);
  const chosen = voices.find((v) => v.voiceId === value);
  const preview = useMediaServerUrl(chosen?.previewUrl ?? "");
  const audio = useRef<HTMLAudioElement>(null);
  const [playing, setPlaying] = useState(false);

  // A new preview starts from the beginning, stopped.
  useEffect(() => {
    const element = audio.current;
    if (element) {
      element.pause();
      element.currentTime = 0;
    }
    setPlaying(false);
  }, [preview]);

  const items: MenuEntry[] =
    voices.length === 0
      ? [{ kind: "label", label: "Saved voices" }, { label: "No voices saved", disabled: true, onSelect: () => {} }]
      : [
          { kind: "label", label: "Saved voices" },
          {
            kind: "radio",
            value,
            onValueChange: onChange,
            options: voices.map((voice) => ({
              value: voice.voiceId,
              textValue: voice.name,
              label: (
                <span className="voice-option">
                  <span className="voice-option-name">{voice.name}</span>
                  <span className="voice-option-id">{voice.voiceId.slice(0, 8)}</span>
                </span>
              ),
            })),
          },
        ];

  const togglePreview = () => {
    const element = audio.current;
    if (!element) return;
    if (playing) element.pause();
    else element.play().catch(() => setPlaying(false));
  };

  return (
    <div className="voice-picker">
      <input
        type="text"
        className="param-text"
        aria-label="Voice ID"
        placeholder="Voice ID"
        value={value}
        disabled={disabled}
        spellCheck={false}
        onChange={(event) => onChange(event.target.value)}
      />
      <DropdownMenu
        label="Saved voices"
        triggerClassName="voice-picker-saved"
        disabled={disabled}
        align="end"
        trigger={
          <>
            Saved
            <ChevronDown size={12} aria-hidden="true" />
          </>
        }
        items={items}
      />
      {preview && (
        <>
          <audio
            ref={audio}
            src={preview}
            preload="none"
            onPlay={() => setPlaying(true)}
            onPause={() => setPlaying(false)}
            onEnded={() => setPlaying(false)}
          />
          <button
            type="button"
            className="icon-btn voice-picker-play"
            title={playing ? "Pause preview" : "Play preview"}
            aria-label={playing ? "Pause preview" : "Play preview"}
            onClick={togglePreview}
          >
            {playing ? <Pause size={12} /> : <Play size={12} />}
          </button>
        </>
      )}
      <button type="button" className="icon-btn voice-picker-library" title="Open Voice Library" aria-label="Open Voice Library" onClick={onOpenLibrary}>
        <Library size={12} />
      </button>
    </div>
  );
}
