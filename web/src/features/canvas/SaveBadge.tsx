// The save status pill at the top right of the canvas.
import { Cloud, CloudAlert, CloudOff, LoaderCircle } from "lucide-react";

/** "failed": the last write of the workflow did not reach storage; the stored value is the one before it. */
export type SaveStatus = "saved" | "dirty" | "saving" | "failed";

const LOOK = {
  saving: { Icon: LoaderCircle, text: "Saving…", tone: "saving" },
  dirty: { Icon: CloudOff, text: "Unsaved", tone: "dirty" },
  saved: { Icon: Cloud, text: "Saved", tone: "saved" },
  failed: { Icon: CloudAlert, text: "Not saved", tone: "failed" },
} as const;

export function SaveBadge({ status, reason, className }: { status: SaveStatus; reason?: string | null; className?: string }) {
  const { Icon, text, tone } = LOOK[status];
  const why = status === "failed" && reason ? reason : undefined;
  return (
    <div
      className={`save-badge save-badge-${tone}${className ? ` ${className}` : ""}`}
      role="status"
      aria-live="polite"
      title={why}
    >
      <Icon size={14} aria-hidden="true" className={status === "saving" ? "spin" : undefined} />
      <span>{why ? `${text}: ${why}` : text}</span>
    </div>
  );
}
