// Opening a large workflow: the canvas takes in every node it is handed before its first frame
// (and draws each one it cannot place from a saved measure), so a few hundred nodes held up that
// frame. The first frame is handed only what the view shows, with the nodes its edges reach so
// they are drawn too; then the rest: nodes drawn from their saved measure at once, nodes the
// canvas must draw to measure in batches, nearest the view first.
import type { Viewport, WorkflowEdge, WorkflowNode } from "../../core/graph";
import { viewRect } from "./minimapDrawing";

export const STAGE_THRESHOLD = 60;
export const STAGE_BATCH = 40;
/** A node's size before the canvas has measured it: about a generation node. */
const GUESS = { width: 300, height: 420 };

/**
 * The nodes not yet handed to the canvas: first those it must draw to measure, nearest the view
 * first, then the others. Whether a held node must be measured cannot change while it is held
 * (only the canvas measures a node, and only once it has it), so this is decided once.
 */
export interface Stage {
  held: string[];
  measuring: number;
}

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

function boxOf(node: WorkflowNode): Box {
  const { x, y } = node.position;
  const width = node.measured?.width ?? node.initialWidth ?? GUESS.width;
  const height = node.measured?.height ?? node.initialHeight ?? GUESS.height;
  return { left: x, top: y, right: x + width, bottom: y + height };
}

const overlaps = (a: Box, b: Box) => a.left < b.right && a.right > b.left && a.top < b.bottom && a.bottom > b.top;

const centreDistance = (a: Box, b: Box) =>
  Math.hypot((a.left + a.right - b.left - b.right) / 2, (a.top + a.bottom - b.top - b.bottom) / 2);

/**
 * The first frame's stage of a workflow opening, or null when it is small enough to hand at once.
 * Only the nodes the canvas must draw to measure wait in order, nearest the view first.
 */
export function firstStage(
  nodes: readonly WorkflowNode[],
  edges: readonly WorkflowEdge[],
  viewport: Viewport,
  screen: { width: number; height: number },
  mustMeasure: (node: WorkflowNode) => boolean,
): Stage | null {
  if (nodes.length <= STAGE_THRESHOLD) return null;
  const { x, y, width, height } = viewRect([viewport.x, viewport.y, viewport.zoom], screen.width, screen.height);
  const view = { left: x, top: y, right: x + width, bottom: y + height };
  const shown = new Set<string>();
  for (const node of nodes) if (overlaps(boxOf(node), view)) shown.add(node.id);
  const reached = edges.flatMap(({ source, target }) =>
    shown.has(source) === shown.has(target) ? [] : [shown.has(source) ? target : source],
  );
  for (const id of reached) shown.add(id);
  const measuring: { id: string; distance: number }[] = [];
  const placed: string[] = [];
  for (const node of nodes) {
    if (shown.has(node.id)) continue;
    if (mustMeasure(node)) measuring.push({ id: node.id, distance: centreDistance(boxOf(node), view) });
    else placed.push(node.id);
  }
  if (measuring.length + placed.length === 0) return null;
  measuring.sort((a, b) => a.distance - b.distance);
  return { held: [...measuring.map((m) => m.id), ...placed], measuring: measuring.length };
}

/**
 * The stage after the next frame: every node the canvas can place from its saved measure, and
 * the next batch of the others.
 */
export function nextStage(stage: Stage): Stage | null {
  const held = stage.held.slice(STAGE_BATCH, stage.measuring);
  return held.length > 0 ? { held, measuring: held.length } : null;
}

/** The nodes and edges the canvas is handed at a stage; nodes added meanwhile are never held. */
export function stagedGraph(
  nodes: WorkflowNode[],
  edges: WorkflowEdge[],
  stage: Stage | null,
): { shownNodes: WorkflowNode[]; shownEdges: WorkflowEdge[] } {
  if (!stage) return { shownNodes: nodes, shownEdges: edges };
  const held = new Set(stage.held);
  const shownNodes = nodes.filter((n) => !held.has(n.id));
  return { shownNodes, shownEdges: edges.filter((e) => !held.has(e.source) && !held.has(e.target)) };
}
