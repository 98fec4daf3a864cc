// A round button in the preview's top-right corner, shown while the pointer is over the node.
import type { ReactNode, SyntheticEvent } from "react";
import { Tooltip } from "../../../ui";

export interface HoverButtonProps {
  label: string;
  disabled?: boolean;
  onClick(): void;
  children: ReactNode;
}

const stop = (event: SyntheticEvent) => event.stopPropagation();

export function HoverButton({ label, disabled, onClick, children }: HoverButtonProps) {
  return (
    <Tooltip content={label}>
      <button
        type="button"
        className="hover-button nodrag"
        aria-label={label}
        disabled={disabled}
        onPointerDown={stop}
        onClick={(event) => {
          event.stopPropagation();
          onClick();
        }}
      >
        {children}
      </button>
    </Tooltip>
  );
}

export function HoverButtons({ children }: { children: ReactNode }) {
  return <div className="hover-buttons node-hover-only">{children}</div>;
}
