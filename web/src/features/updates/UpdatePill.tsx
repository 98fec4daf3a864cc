// The round "Update available" pill: shown while an update is held, opens the update dialog.
import { ArrowDownCircle } from "lucide-react";
import { useUpdateContext } from "./UpdateContext";
import "./UpdateDialog.css";

export function UpdatePill() {
  const { isUpdateAvailable, openUpdateModal } = useUpdateContext();
  if (!isUpdateAvailable) return null;
  return (
    <button type="button" className="update-pill" title="Update available" aria-label="Update available" onClick={openUpdateModal}>
      <ArrowDownCircle size={14} aria-hidden="true" />
      Update available
    </button>
  );
}
