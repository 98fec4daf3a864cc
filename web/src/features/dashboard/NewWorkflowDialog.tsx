import { useEffect, useRef, useState } from "react";
import {
  ModalDialog,
  ModalDialogContent,
  ModalDialogDescription,
  ModalDialogFooter,
  ModalDialogHeader,
  ModalDialogTitle,
} from "../../ui/ModalDialog";

const FOCUS_DELAY_MS = 100;

export interface NewWorkflowDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  onCreate(name: string): void;
}

export function NewWorkflowDialog({ open, onOpenChange, onCreate }: NewWorkflowDialogProps) {
  const [name, setName] = useState("");
  const inputRef = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!open) return;
    setName("");
    const timer = setTimeout(() => inputRef.current?.focus(), FOCUS_DELAY_MS);
    return () => clearTimeout(timer);
  }, [open]);

  return (
    <ModalDialog open={open} onOpenChange={onOpenChange}>
      <ModalDialogContent>
        <ModalDialogHeader>
          <ModalDialogTitle>New Workflow</ModalDialogTitle>
          <ModalDialogDescription>Start with a blank canvas.</ModalDialogDescription>
        </ModalDialogHeader>
        <input
          ref={inputRef}
          className="field"
          aria-label="Workflow name"
          placeholder="Workflow name…"
          value={name}
          onChange={(e) => setName(e.target.value)}
          onKeyDown={(e) => {
            if (e.key === "Enter") {
              e.preventDefault();
              onCreate(name);
            }
          }}
        />
        <ModalDialogFooter>
          <button type="button" className="btn btn-outline" onClick={() => onOpenChange(false)}>
            Cancel
          </button>
          <button type="button" className="btn btn-primary" onClick={() => onCreate(name)}>
            Create
          </button>
        </ModalDialogFooter>
      </ModalDialogContent>
    </ModalDialog>
  );
}
