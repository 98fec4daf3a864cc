// The outer parts every node on the canvas shares: the hover margin, the 280 px column, the
// fade of the parts shown on hover, and the header bar that drags the node.
import type { ReactNode } from "react";
import "../nodes.css";

export interface NodeShellProps {
  selected: boolean;
  /** Handles, overlays: outside the column, taking no room. */
  outside?: ReactNode;
  children: ReactNode;
  kind?: string;
}

export function NodeShell({ selected, outside, children, kind }: NodeShellProps) {
  return (
    <div className={`gen-node${selected ? " selected" : ""}`} data-kind={kind}>
      <div className="gen-node-margin" aria-hidden="true" />
      <div className="gen-node-column">{children}</div>
      {outside}
    </div>
  );
}

export interface NodeHeaderBarProps {
  icon: ReactNode;
  title: string;
  right?: ReactNode;
}

export function NodeHeaderBar({ icon, title, right }: NodeHeaderBarProps) {
  return (
    <div className="node-header node-hover-only node-hover-up">
      {icon}
      <span className="node-title">{title}</span>
      {right !== undefined && <span className="node-header-right">{right}</span>}
    </div>
  );
}
