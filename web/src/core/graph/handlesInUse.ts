// A node is saved with the places of its handles as the canvas last measured them, so that it can
// be drawn (its edges, whether it is on screen) before it is measured again. Only the handles its
// edges attach to are needed for that: the others matter once the node is drawn, and measured.
// Keeping only those keeps the saved project, written whole on every save, small.
import type { WorkflowEdge, WorkflowNode } from "./types";

/** An edge end names its handle, or none: then the canvas takes the node's first of that type. */
const endKey = (type: "source" | "target", id: string | null | undefined) => `${type}\u0000${id ?? ""}`;

function usedEnds(edges: readonly WorkflowEdge[]): Map<string, Set<string>> {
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
  return used;
}

type Handles = NonNullable<WorkflowNode["handles"]>;

function savedForm(node: WorkflowNode, handles: Handles, keys: Set<string> | undefined): WorkflowNode {
  const firstOfType = new Set<string>();
  const kept = handles.filter((handle) => {
    const first = !firstOfType.has(handle.type);
    firstOfType.add(handle.type);
    return !!keys && (keys.has(endKey(handle.type, handle.id)) || (first && keys.has(endKey(handle.type, null))));
  });
  return kept.length === handles.length ? node : { ...node, handles: kept };
}

// A save follows every edit and an edit changes few nodes, yet working out each node's saved form
// took a good share of a large workflow's save. The workflow replaces its nodes and edge list and
// never changes them in place, so a node's form holds while the node and the edge list are the
// objects it was worked out for.
const savedForms = new WeakMap<WorkflowNode, { edges: readonly WorkflowEdge[]; saved: WorkflowNode }>();

export function withHandlesInUse(nodes: WorkflowNode[], edges: readonly WorkflowEdge[]): WorkflowNode[] {
  let used: Map<string, Set<string>> | undefined;
  let changed = false;
  const saved = nodes.map((node) => {
    const { handles } = node;
    if (!Array.isArray(handles)) return node;
    let known = savedForms.get(node);
    if (known?.edges !== edges) {
      used ??= usedEnds(edges);
      known = { edges, saved: savedForm(node, handles, used.get(node.id)) };
      savedForms.set(node, known);
    }
    if (known.saved !== node) changed = true;
    return known.saved;
  });
  return changed ? saved : nodes;
}
