// Pure edits of the open workflow that the workflow store's actions call. Each returns the list
// it was given when nothing changes, so subscribers see no change either.
import type { NodeData, NodeDataPatch, WorkflowEdge, WorkflowNode } from "./types";

/** The node's data patched one level deep; the same list when no node has the id. */
export function patchNodeData(nodes: WorkflowNode[], nodeId: string, patch: NodeDataPatch): WorkflowNode[] {
  if (!nodes.some((n) => n.id === nodeId)) return nodes;
  return nodes.map((n) => (n.id === nodeId ? { ...n, data: { ...n.data, ...patch } as NodeData } : n));
}

/** Turns the highlight of every edge leaving the node on or off. */
export function setEdgePulse(edges: WorkflowEdge[], sourceId: string, pulse: boolean): WorkflowEdge[] {
  return edges.map((e) => (e.source === sourceId ? { ...e, data: { ...e.data, portType: e.data?.portType ?? null, pulse } } : e));
}

/** Drops the edges into these handles of the node; an edge without a handle counts as "". */
export function removeEdgesIntoHandles(edges: WorkflowEdge[], nodeId: string, handles: readonly string[]): WorkflowEdge[] {
  return edges.filter((e) => !(e.target === nodeId && handles.includes(e.targetHandle ?? "")));
}
