// Shown while the node's last result is saved on disk.
import { CircleCheck } from "lucide-react";

export function SavedMark({ color }: { color: string }) {
  return (
    <span className="saved-mark" title="Saved" role="img" aria-label="Saved">
      <CircleCheck size={16} style={{ color }} />
    </span>
  );
}
