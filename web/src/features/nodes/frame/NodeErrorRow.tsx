// The node's error line, with a button that copies the message.
import type { SyntheticEvent } from "react";
import { Copy } from "lucide-react";
import { boundedText } from "../boundedText";

export interface NodeErrorRowProps {
  message: string;
  variant: "wrapped" | "cut";
}

const stop = (event: SyntheticEvent) => event.stopPropagation();

export function NodeErrorRow({ message, variant }: NodeErrorRowProps) {
  const shown = boundedText(message);
  return (
    <div className={`node-error-row ${variant}`} role="alert" title={variant === "wrapped" ? shown : undefined}>
      <span className="node-error-text">{shown}</span>
      <button
        type="button"
        className="node-error-copy nodrag"
        aria-label="Copy error"
        title="Copy error"
        onPointerDown={stop}
        onClick={(event) => {
          event.stopPropagation();
          void navigator.clipboard?.writeText(message ?? "").catch(() => undefined);
        }}
      >
        <Copy size={12} />
      </button>
    </div>
  );
}
