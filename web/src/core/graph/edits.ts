// Pure edits of a workflow graph that the canvas's store actions call: fresh ids, duplicating a
// selection, selecting everything.
import type { NodeKind, WorkflowEdge, WorkflowNode } from "./types";

type Taken = { has(id: string): boolean };

/**
 * prefix + a time in milliseconds. Two ids made in one millisecond would collide, so the time
 * part is moved on until the id is free; the format stays the same.
 */
export function timedId(prefix: string, now: number, taken: Taken, suffix = ""): string {
  let time = Math.floor(now);
  while (taken.has(`${prefix}${time}${suffix}`)) time += 1;
  return `${prefix}${time}${suffix}`;
}

const idsOf = (items: readonly { id: string }[]) => new Set(items.map((item) => item.id));

export const newNodeId = (kind: NodeKind, now: number, nodes: readonly WorkflowNode[]) =>
  timedId(`${kind}-`, now, idsOf(nodes));

/** The id of an edge the user draws. */
export const newEdgeId = (source: string, target: string, now: number, edges: readonly WorkflowEdge[]) =>
  timedId(`e-${source}-${target}-`, now, idsOf(edges));

export interface Graph {
  nodes: WorkflowNode[];
  edges: WorkflowEdge[];
}

const DUPLICATE_OFFSET = 40;

/** Four base-36 characters of a random number, as duplicated node ids carry. */
export const randomTag = (random: () => number) => (random().toString(36).slice(2) + "0000").slice(0, 4);

/**
 * Copies of the selected nodes (moved by 40, 40 and selected) and of the edges between them;
 * every original is deselected. None when nothing is selected.
 */
export function duplicateSelection(graph: Graph, now: number, random: () => number = Math.random): Graph | undefined {
  const selected = graph.nodes.filter((n) => n.selected);
  if (selected.length === 0) return undefined;
  const taken = idsOf(graph.nodes);
  const copyOf = new Map<string, string>();
  const copies = selected.map((node) => {
    const id = timedId(`${node.type}-`, now, taken, `-${randomTag(random)}`);
    taken.add(id);
    copyOf.set(node.id, id);
    return {
      ...node,
      id,
      position: { x: node.position.x + DUPLICATE_OFFSET, y: node.position.y + DUPLICATE_OFFSET },
      selected: true,
      data: structuredClone(node.data),
    };
  });
  const edgeIds = idsOf(graph.edges);
  const edgeCopies: WorkflowEdge[] = [];
  for (const edge of graph.edges) {
    const source = copyOf.get(edge.source);
    const target = copyOf.get(edge.target);
    if (!source || !target) continue;
    const id = timedId(`e-${source}-${target}-`, now, edgeIds);
    edgeIds.add(id);
    edgeCopies.push({ ...edge, id, source, target, selected: false });
  }
  return {
    nodes: [...graph.nodes.map((n) => (n.selected ? { ...n, selected: false } : n)), ...copies],
    edges: [...graph.edges, ...edgeCopies],
  };
}

export function selectAll(graph: Graph): Graph {
  return {
    nodes: graph.nodes.map((n) => (n.selected ? n : { ...n, selected: true })),
    edges: graph.edges.map((e) => (e.selected ? e : { ...e, selected: true })),
  };
}
