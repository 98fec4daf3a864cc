// The node's single output on its right edge.
import { Handle, Position } from "@xyflow/react";
import type { CSSProperties } from "react";

export function OutputHandle({ color }: { color: string }) {
  return (
    <Handle
      type="source"
      position={Position.Right}
      className="output-handle"
      style={{ "--output-ring": color } as CSSProperties}
      role="img"
      aria-label="Output"
    />
  );
}
