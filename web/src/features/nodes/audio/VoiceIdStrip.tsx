// The captured voice of a voice-cloning run: its id, a copy button, and whether the library has it.
import { Copy } from "lucide-react";
import { Tooltip } from "../../../ui";
import { useVoiceStore } from "../../voices";
import { writeClipboardText } from "../text/useCopiedFlag";

export function VoiceIdStrip({ voiceId, onSave }: { voiceId: string; onSave(): void }) {
  const saved = useVoiceStore((s) => s.voices.find((v) => v.voiceId === voiceId));
  const stop = (event: { stopPropagation(): void }) => event.stopPropagation();
  return (
    <div className="voice-id-strip nodrag" onPointerDown={stop}>
      <span className="voice-id-label">Voice ID</span>
      <span className="voice-id-value" title={voiceId}>
        {voiceId}
      </span>
      <Tooltip content="Copy voice ID">
        <button
          type="button"
          className="voice-id-copy"
          aria-label="Copy voice ID"
          onClick={() => writeClipboardText(voiceId).catch((failure: unknown) => console.warn("[clipboard] Copy failed:", failure))}
        >
          <Copy size={12} />
        </button>
      </Tooltip>
      {saved ? (
        <span className="voice-id-saved">Saved: {saved.name}</span>
      ) : (
        <button type="button" className="voice-id-save" onClick={onSave}>
          Save
        </button>
      )}
    </div>
  );
}
