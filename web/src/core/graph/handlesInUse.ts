// A node is saved with the places of its handles as the canvas last measured them, so that it can
// be drawn (its edges, whether it is on screen) before it is measured again. Only the handles its
// edges attach to are needed for that: the others matter once the node is drawn, and measured.
// Keeping only those keeps the saved project, written whole on every save, small.
import type { WorkflowEdge, WorkflowNode } from "./types";

/** An edge end names its handle, or none: then the canvas takes the node's first of that type. */
const endKey = (type: "source" | "target", id: string | null | undefined) => `${type}\u0000${id ?? ""}`;

export function withHandlesInUse(nodes: WorkflowNode[], edges: readonly WorkflowEdge[]): WorkflowNode[] {
  const used = new Map<string, Set<string>>();
  const use = (nodeId: string, key: string) => {
    const keys = used.get(nodeId);
    if (keys) keys.add(key);
    else used.set(nodeId, new Set([key]));
  };
  for (const edge of edges) {
    use(edge.source, endKey("source", edge.sourceHandle));
    use(edge.target, endKey("target", edge.targetHandle));
  }
  let changed = false;
  const saved = nodes.map((node) => {
    if (!Array.isArray(node.handles)) return node;
    const keys = used.get(node.id);
    const firstOfType = new Set<string>();
    const kept = node.handles.filter((handle) => {
      const first = !firstOfType.has(handle.type);
      firstOfType.add(handle.type);
      return !!keys && (keys.has(endKey(handle.type, handle.id)) || (first && keys.has(endKey(handle.type, null))));
    });
    if (kept.length === node.handles.length) return node;
    changed = true;
    return { ...node, handles: kept };
  });
  return changed ? saved : nodes;
}
