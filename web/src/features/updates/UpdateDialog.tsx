// The dialog that offers a held update: version, the first lines of the notes, the download's
// progress and the buttons to read the changelog or install.
import { Download, FileText, RefreshCw } from "lucide-react";
import {
  ModalDialog,
  ModalDialogContent,
  ModalDialogDescription,
  ModalDialogFooter,
  ModalDialogHeader,
  ModalDialogTitle,
} from "../../ui/ModalDialog";
import type { UpdateHandle, UpdateProgress, UpdateStatus } from "./UpdateContext";
import { releaseNoteLines } from "./releaseNotes";
import "./UpdateDialog.css";

export interface UpdateDialogProps {
  isOpen: boolean;
  status: UpdateStatus;
  update: UpdateHandle | null;
  progress: UpdateProgress | null;
  onInstall(): void;
  onViewChangelog(): void;
  onOpenChange(open: boolean): void;
}

export function UpdateDialog({ isOpen, status, update, progress, onInstall, onViewChangelog, onOpenChange }: UpdateDialogProps) {
  const downloading = status === "downloading";
  // Notes are feed text: rendered as text nodes only, never as markup.
  const notes = releaseNoteLines(update?.body);
  const percent = progress?.percent ?? 0;
  return (
    <ModalDialog open={isOpen} onOpenChange={onOpenChange}>
      <ModalDialogContent wideMaxWidth="28rem">
        <div className="update-icon" aria-hidden="true">
          <RefreshCw size={22} />
        </div>
        <ModalDialogHeader className="update-header">
          <ModalDialogTitle>Update available{update?.version ? ` · v${update.version}` : ""}</ModalDialogTitle>
          <ModalDialogDescription>A new version of Tessaloom is ready to install.</ModalDialogDescription>
        </ModalDialogHeader>
        {notes.length > 0 && (
          <section className="update-notes" aria-label="What's new">
            <h3 className="update-notes-heading">What's new</h3>
            <ul>
              {notes.map((line, index) => (
                <li key={index}>{line}</li>
              ))}
            </ul>
          </section>
        )}
        {downloading && (
          <div className="update-progress">
            <div
              className="update-progress-track"
              role="progressbar"
              aria-label="Update download"
              aria-valuemin={0}
              aria-valuemax={100}
              aria-valuenow={percent}
            >
              <div className="update-progress-fill" style={{ width: `${percent}%` }} />
            </div>
            <p className="update-progress-label">Downloading update…</p>
          </div>
        )}
        <ModalDialogFooter>
          <button type="button" className="btn btn-outline" onClick={onViewChangelog}>
            <FileText size={16} aria-hidden="true" />
            View changelog
          </button>
          <button type="button" className="btn btn-primary" onClick={onInstall} disabled={downloading}>
            <Download size={16} aria-hidden="true" />
            {downloading ? "Updating…" : "Update now"}
          </button>
        </ModalDialogFooter>
      </ModalDialogContent>
    </ModalDialog>
  );
}
