import { TriangleAlert } from "lucide-react";
import {
  ModalDialog,
  ModalDialogContent,
  ModalDialogDescription,
  ModalDialogFooter,
  ModalDialogHeader,
  ModalDialogTitle,
} from "../../ui/ModalDialog";

export interface DeleteWorkflowDialogProps {
  open: boolean;
  onOpenChange(open: boolean): void;
  workflowName: string;
  onConfirm(): void;
}

export function DeleteWorkflowDialog({ open, onOpenChange, workflowName, onConfirm }: DeleteWorkflowDialogProps) {
  return (
    <ModalDialog open={open} onOpenChange={onOpenChange}>
      <ModalDialogContent>
        <ModalDialogHeader>
          <div className="delete-icon" aria-hidden="true">
            <TriangleAlert size={20} />
          </div>
          <ModalDialogTitle>Delete Workflow</ModalDialogTitle>
          <ModalDialogDescription>
            Are you sure you want to delete <span className="delete-name">"{workflowName}"</span>? This action cannot be
            undone.
          </ModalDialogDescription>
        </ModalDialogHeader>
        <ModalDialogFooter>
          <button type="button" className="btn btn-outline" onClick={() => onOpenChange(false)}>
            Cancel
          </button>
          <button type="button" className="btn btn-danger" onClick={onConfirm}>
            Delete
          </button>
        </ModalDialogFooter>
      </ModalDialogContent>
    </ModalDialog>
  );
}
