// The large prompt editor; Enter breaks lines here.
import { useEffect, useRef, type CSSProperties, type KeyboardEvent } from "react";
import { X } from "lucide-react";
import { ModalDialog, ModalDialogContent, ModalDialogTitle } from "../../../ui";

export interface EditPromptDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  value: string;
  onChange(value: string): void;
  focusRing: string;
}

export function EditPromptDialog({ open, onOpenChange, value, onChange, focusRing }: EditPromptDialogProps) {
  const field = useRef<HTMLTextAreaElement>(null);
  useEffect(() => {
    if (open) field.current?.focus();
  }, [open]);
  // Keys typed here are the editor's: the canvas behind never sees them.
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Escape") event.stopPropagation();
  };
  // Mounted only while open: every node on the canvas carries one.
  if (!open) return null;
  return (
    <ModalDialog open onOpenChange={onOpenChange}>
      <ModalDialogContent className="edit-prompt-dialog nodrag nopan nowheel nokey" showCloseButton={false} onKeyDown={onKeyDown}>
        <div className="edit-prompt-header">
          <ModalDialogTitle className="edit-prompt-title">Edit Prompt</ModalDialogTitle>
          <button type="button" className="edit-prompt-close" aria-label="Close" onClick={() => onOpenChange(false)}>
            <X size={16} />
          </button>
        </div>
        <div className="edit-prompt-body">
          <textarea
            ref={field}
            className="edit-prompt-field"
            rows={12}
            value={value}
            placeholder="Describe what you want..."
            aria-label="Prompt"
            style={{ "--focus-ring": focusRing } as CSSProperties}
            onChange={(event) => onChange(event.target.value)}
          />
        </div>
      </ModalDialogContent>
    </ModalDialog>
  );
}
