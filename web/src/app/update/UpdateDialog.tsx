// The dialog that offers a held update. Its full content arrives with the updater.
import { ModalDialog, ModalDialogContent, ModalDialogDescription, ModalDialogHeader, ModalDialogTitle } from "../../ui/ModalDialog";
import type { UpdateHandle, UpdateProgress, UpdateStatus } from "./UpdateContext";

export interface UpdateDialogProps {
  isOpen: boolean;
  status: UpdateStatus;
  update: UpdateHandle | null;
  progress: UpdateProgress | null;
  onInstall(): void;
  onViewChangelog(): void;
  onOpenChange(open: boolean): void;
}

export function UpdateDialog({ isOpen, update, onOpenChange }: UpdateDialogProps) {
  return (
    <ModalDialog open={isOpen} onOpenChange={onOpenChange}>
      <ModalDialogContent wideMaxWidth="28rem">
        <ModalDialogHeader>
          <ModalDialogTitle>Update available{update?.version ? ` · v${update.version}` : ""}</ModalDialogTitle>
          <ModalDialogDescription>A new version of Tessaloom is ready to install.</ModalDialogDescription>
        </ModalDialogHeader>
      </ModalDialogContent>
    </ModalDialog>
  );
}
