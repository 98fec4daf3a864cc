// Reading the graph and view of a stored project, which may be malformed or written by another
// version: member by member, keeping whatever can be read.
import { timedId, type Graph } from "./edits";
import { initialNodeData } from "./nodeData";
import { clampZoom, DEFAULT_VIEWPORT, NODE_KINDS, type NodeKind, type Viewport, type WorkflowEdge, type WorkflowNode } from "./types";
import { isRecord } from "../isRecord";

const finite = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/** A stored viewport member by member; a zoom that is not a positive number falls back to 1. */
export function repairViewport(value: unknown): Viewport {
  if (!isRecord(value)) return { ...DEFAULT_VIEWPORT };
  const { x, y, zoom } = value;
  return {
    x: finite(x) ? x : DEFAULT_VIEWPORT.x,
    y: finite(y) ? y : DEFAULT_VIEWPORT.y,
    zoom: finite(zoom) && zoom > 0 ? clampZoom(zoom) : DEFAULT_VIEWPORT.zoom,
  };
}

const HANDLE_SIDES: readonly unknown[] = ["left", "right", "top", "bottom"];
const HANDLE_TYPES: readonly unknown[] = ["source", "target"];
const size = (value: unknown) => value === undefined || (finite(value) && value >= 0);

function isSavedHandle(value: unknown): boolean {
  if (!isRecord(value)) return false;
  const { id, type, position, x, y, width, height } = value;
  return (id === undefined || id === null || typeof id === "string") && HANDLE_TYPES.includes(type) &&
    HANDLE_SIDES.includes(position) && finite(x) && finite(y) && size(width) && size(height);
}

/**
 * A node's saved measure (its size and handle places, which the canvas draws it from until it
 * measures it again) is only a hint: a malformed one is dropped and the node measured afresh.
 */
function keepSoundMeasure(node: WorkflowNode, raw: Record<string, unknown>): void {
  const { measured, handles } = raw;
  if (measured !== undefined && !(isRecord(measured) && size(measured.width) && size(measured.height))) delete node.measured;
  if (handles !== undefined && !(Array.isArray(handles) && handles.every(isSavedHandle))) delete node.handles;
}

// The members every node of a kind starts with, read once per kind.
const membersOfKind = new Map<NodeKind, string[]>();
function kindMembers(kind: NodeKind): string[] {
  let members = membersOfKind.get(kind);
  if (!members) membersOfKind.set(kind, (members = Object.keys(initialNodeData(kind))));
  return members;
}

/**
 * A node's data with its kind's defaults for what it lacks. Data that lacks nothing is kept as
 * it is: most stored nodes do, and copying each of a large workflow's nodes slowed its opening.
 */
function dataOfKind(kind: NodeKind, stored: Record<string, unknown>): WorkflowNode["data"] {
  if (stored.kind === kind && kindMembers(kind).every((key) => Object.hasOwn(stored, key))) return stored as WorkflowNode["data"];
  return { ...initialNodeData(kind), ...stored, kind } as WorkflowNode["data"];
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
    node.data = kind ? dataOfKind(kind, stored) : (stored as WorkflowNode["data"]);
    if (kind) node.type = kind;
    keepSoundMeasure(node, raw);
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
