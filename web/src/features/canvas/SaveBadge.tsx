// The save status pill at the top right of the canvas.
import { Cloud, CloudOff, LoaderCircle } from "lucide-react";

export type SaveStatus = "saved" | "dirty" | "saving";

const LOOK = {
  saving: { Icon: LoaderCircle, text: "Saving…", tone: "saving" },
  dirty: { Icon: CloudOff, text: "Unsaved", tone: "dirty" },
  saved: { Icon: Cloud, text: "Saved", tone: "saved" },
} as const;

export function SaveBadge({ status, className }: { status: SaveStatus; className?: string }) {
  const { Icon, text, tone } = LOOK[status];
  return (
    <div className={`save-badge save-badge-${tone}${className ? ` ${className}` : ""}`} role="status" aria-live="polite">
      <Icon size={14} aria-hidden="true" className={status === "saving" ? "spin" : undefined} />
      <span>{text}</span>
    </div>
  );
}
