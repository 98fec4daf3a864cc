// Pure edits of a workflow graph that the canvas's store actions call: fresh ids, duplicating a
// selection, selecting everything, and reading a stored graph that may be malformed.
import { initialNodeData } from "./nodeData";
import { DEFAULT_VIEWPORT, NODE_KINDS, type NodeKind, type Viewport, type WorkflowEdge, type WorkflowNode } from "./types";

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

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);
const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/** A stored viewport member by member; a zoom that is not a positive number falls back to 1. */
export function repairViewport(value: unknown): Viewport {
  if (!isRecord(value)) return { ...DEFAULT_VIEWPORT };
  const { x, y, zoom } = value;
  return {
    x: finite(x) ? x : DEFAULT_VIEWPORT.x,
    y: finite(y) ? y : DEFAULT_VIEWPORT.y,
    zoom: finite(zoom) && zoom > 0 ? Math.min(2, Math.max(0.1, zoom)) : DEFAULT_VIEWPORT.zoom,
  };
}

/**
 * The graph of a stored project, made safe to draw: every node has a unique id, a position and
 * data of its kind; edges join existing nodes and have unique ids. A node of an unknown kind is
 * kept as it was. Nothing that can be read is dropped.
 */
export function repairStoredGraph(nodesValue: unknown, edgesValue: unknown, now: number): Graph {
  const nodes: WorkflowNode[] = [];
  const nodeIds = new Set<string>();
  for (const raw of Array.isArray(nodesValue) ? nodesValue : []) {
    if (!isRecord(raw)) continue;
    const stored = isRecord(raw.data) ? raw.data : {};
    const named = typeof raw.type === "string" ? raw.type : stored.kind;
    const kind = NODE_KINDS.includes(named as NodeKind) ? (named as NodeKind) : undefined;
    const node = { ...raw } as unknown as WorkflowNode;
    const position = isRecord(raw.position) ? raw.position : {};
    node.position = { x: finite(position.x) ? position.x : 0, y: finite(position.y) ? position.y : 0 };
    // An unknown kind keeps its data (the canvas draws it as unsupported) and is saved back as it was.
    node.data = (kind ? { ...initialNodeData(kind), ...stored, kind } : stored) as WorkflowNode["data"];
    if (kind) node.type = kind;
    if (typeof raw.id !== "string" || !raw.id || nodeIds.has(raw.id)) {
      node.id = timedId(`${kind ?? "Node"}-`, now, nodeIds);
    }
    nodeIds.add(node.id);
    nodes.push(node);
  }
  const edges: WorkflowEdge[] = [];
  const edgeIds = new Set<string>();
  for (const raw of Array.isArray(edgesValue) ? edgesValue : []) {
    if (!isRecord(raw)) continue;
    const { source, target } = raw;
    if (typeof source !== "string" || typeof target !== "string" || !nodeIds.has(source) || !nodeIds.has(target)) continue;
    const edge = { ...raw } as unknown as WorkflowEdge;
    if (typeof raw.id !== "string" || !raw.id || edgeIds.has(raw.id)) edge.id = timedId(`e-${source}-${target}-`, now, edgeIds);
    if (!isRecord(raw.data)) edge.data = { portType: null };
    edgeIds.add(edge.id);
    edges.push(edge);
  }
  return { nodes, edges };
}
