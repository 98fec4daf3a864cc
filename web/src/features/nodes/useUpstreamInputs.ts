// A node's wired values for its views. The store selector reduces the workflow to a flat list
// of what this node reads (edge, source kind, title, type and output value), compared item by
// item, so a run elsewhere on the canvas (which rewrites the node list on every status reply)
// does not re-render this node.
import { useMemo } from "react";
import { useShallow } from "zustand/react/shallow";
import { nodeOutputValue, type WorkflowEdge, type WorkflowNode } from "../../core/graph";
import type { PortSpec } from "../../core/models";
import { useWorkflowStore } from "../projects";
import { collectUpstreamInputs, type UpstreamInputs } from "../runs";

function wiring(nodeId: string, nodes: readonly WorkflowNode[], edges: readonly WorkflowEdge[]): unknown[] {
  const parts: unknown[] = [];
  let byId: Map<string, WorkflowNode> | undefined;
  for (const edge of edges) {
    if (edge.target !== nodeId) continue;
    byId ??= new Map(nodes.map((n) => [n.id, n]));
    const source = byId.get(edge.source)?.data;
    parts.push(edge.id, edge.source, edge.targetHandle, source?.kind, source?.title, source?.outputType);
    parts.push(source ? nodeOutputValue(source) : undefined);
  }
  return parts;
}

export function useUpstreamInputs(nodeId: string, ports: readonly PortSpec[] | undefined): UpstreamInputs {
  const wired = useWorkflowStore(useShallow((s) => wiring(nodeId, s.nodes, s.edges)));
  return useMemo(() => {
    const { nodes, edges } = useWorkflowStore.getState();
    return collectUpstreamInputs(nodeId, ports, nodes, edges);
  }, [nodeId, ports, wired]);
}
