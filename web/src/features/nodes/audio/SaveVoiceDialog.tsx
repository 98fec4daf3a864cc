// Saving a captured voice into the voice library under a name.
import { useEffect, useState, type KeyboardEvent } from "react";
import { ModalDialog, ModalDialogContent, ModalDialogDescription, ModalDialogTitle } from "../../../ui";
import { useWorkflowStore } from "../../projects";
import { useVoiceStore } from "../../voices";
import { suggestedVoiceName } from "./waveform";

export interface SaveVoiceDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  nodeId: string;
  voiceId: string;
  voiceName: string | null;
  previewUrl: string | null;
}

export function SaveVoiceDialog({ open, onOpenChange, nodeId, voiceId, voiceName, previewUrl }: SaveVoiceDialogProps) {
  const [name, setName] = useState("");
  const [saving, setSaving] = useState(false);
  useEffect(() => {
    if (open) setName(suggestedVoiceName(voiceName, voiceId));
    // Filled once per opening; later changes of the node do not overwrite what the user types.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [open]);

  const save = async () => {
    const trimmed = name.trim();
    if (!voiceId || !trimmed || saving) return;
    setSaving(true);
    const profile = await useVoiceStore.getState().createVoice({ name: trimmed, voiceId, previewUrl });
    setSaving(false);
    if (!profile) return;
    useWorkflowStore.getState().updateNode(nodeId, { voiceName: profile.name });
    onOpenChange(false);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter" || event.nativeEvent.isComposing) return;
    event.preventDefault();
    void save();
  };

  return (
    <ModalDialog open={open} onOpenChange={onOpenChange}>
      <ModalDialogContent className="save-voice-dialog nodrag nopan nowheel nokey">
        <div className="save-voice-header">
          <ModalDialogTitle>Save Voice</ModalDialogTitle>
          <ModalDialogDescription>Add this voice to your library</ModalDialogDescription>
        </div>
        <label className="save-voice-field">
          <span>Voice Name</span>
          <input
            className="input"
            value={name}
            placeholder="e.g. John - Clean"
            autoFocus
            onChange={(event) => setName(event.target.value)}
            onKeyDown={onKeyDown}
          />
        </label>
        <div className="save-voice-footer">
          <button type="button" className="btn btn-outline" onClick={() => onOpenChange(false)}>
            Cancel
          </button>
          <button type="button" className="btn btn-primary" disabled={saving} onClick={() => void save()}>
            Save Voice
          </button>
        </div>
      </ModalDialogContent>
    </ModalDialog>
  );
}
