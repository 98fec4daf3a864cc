// A node's wired values for its views. The store selector reduces the workflow to a flat list
// of what this node reads (edge, source kind, title, type and output value), compared item by
// item, so a run elsewhere on the canvas (which rewrites the node list on every status reply)
// does not re-render this node. The edges into the node and the nodes by id are shared indexes
// (built once per list), since every mounted view runs this on every drag step.
import { useMemo } from "react";
import { useShallow } from "zustand/react/shallow";
import { edgesInto, itemsById, nodeOutputValue, type WorkflowEdge, type WorkflowNode } from "../../core/graph";
import type { PortSpec } from "../../core/models";
import { useWorkflowStore } from "../projects";
import { collectUpstreamInputs, type UpstreamInputs } from "../runs";

function wiring(nodeId: string, nodes: readonly WorkflowNode[], edges: readonly WorkflowEdge[]): unknown[] {
  const parts: unknown[] = [];
  const incoming = edgesInto(edges, nodeId);
  if (incoming.length === 0) return parts;
  const byId = itemsById(nodes);
  for (const edge of incoming) {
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
