// A plain node view used for kinds that have no view of their own in this build: its title,
// one input handle per port of its model and its output handle.
import { Handle, Position, type NodeProps } from "@xyflow/react";
import { memo } from "react";
import type { WorkflowNode } from "../../core/graph";
import { resolveModelConfig } from "../../core/models";

function FallbackNodeView({ data, selected }: NodeProps<WorkflowNode>) {
  const ports = "model" in data ? (resolveModelConfig(data.model)?.ports ?? []) : [];
  return (
    <div className={`fallback-node${selected ? " selected" : ""}`}>
      <div className="fallback-node-title">{data.title}</div>
      {ports.map((port, i) => (
        <Handle
          key={port.key}
          id={`port:${port.key}`}
          type="target"
          position={Position.Left}
          title={port.label}
          style={{ top: 24 + i * 18 }}
        />
      ))}
      <Handle type="source" position={Position.Right} />
    </div>
  );
}

export const FallbackNode = memo(FallbackNodeView);
