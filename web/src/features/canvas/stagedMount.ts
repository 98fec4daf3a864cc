// Opening a large workflow: the canvas takes in every node it is handed before its first frame
// (and draws each one it cannot place from a saved measure), so a few hundred nodes held up that
// frame. The first frame is handed only what the view shows, with the nodes its edges reach so
// they are drawn too; then the rest: nodes drawn from their saved measure at once, nodes the
// canvas must draw to measure in batches, nearest the view first.
import type { Viewport, WorkflowEdge, WorkflowNode } from "../../core/graph";

export const STAGE_THRESHOLD = 60;
export const STAGE_BATCH = 40;
/** A node's size before the canvas has measured it: about a generation node. */
const GUESS = { width: 300, height: 420 };

/** The nodes held back from the canvas, nearest the view first, and how many of them it has. */
export interface Stage {
  order: string[];
  count: number;
}

/** Node ids nearest the centre of the view first, and how many of them the view shows. */
export function stagingOrder(
  nodes: readonly WorkflowNode[],
  viewport: Viewport,
  screen: { width: number; height: number },
): { order: string[]; visible: number } {
  const left = -viewport.x / viewport.zoom;
  const top = -viewport.y / viewport.zoom;
  const right = left + screen.width / viewport.zoom;
  const bottom = top + screen.height / viewport.zoom;
  const centre = { x: (left + right) / 2, y: (top + bottom) / 2 };
  const ranked = nodes.map((n) => {
    const x = n.position.x;
    const y = n.position.y;
    const width = n.measured?.width ?? n.initialWidth ?? GUESS.width;
    const height = n.measured?.height ?? n.initialHeight ?? GUESS.height;
    const inside = x < right && x + width > left && y < bottom && y + height > top;
    return { id: n.id, inside, distance: Math.hypot(x + width / 2 - centre.x, y + height / 2 - centre.y) };
  });
  ranked.sort((a, b) => Number(b.inside) - Number(a.inside) || a.distance - b.distance);
  return { order: ranked.map((r) => r.id), visible: ranked.filter((r) => r.inside).length };
}

/** The first frame's stage of a workflow opening, or null when it is small enough to hand at once. */
export function firstStage(
  nodes: readonly WorkflowNode[],
  edges: readonly WorkflowEdge[],
  viewport: Viewport,
  screen: { width: number; height: number },
): Stage | null {
  if (nodes.length <= STAGE_THRESHOLD) return null;
  const { order, visible } = stagingOrder(nodes, viewport, screen);
  const inView = new Set(order.slice(0, Math.max(visible, 1)));
  const reached = new Set<string>();
  for (const { source, target } of edges) {
    if (inView.has(source) && !inView.has(target)) reached.add(target);
    if (inView.has(target) && !inView.has(source)) reached.add(source);
  }
  const first = [...inView, ...order.filter((id) => reached.has(id))];
  if (first.length >= order.length) return null;
  const shown = new Set(first);
  return { order: [...first, ...order.filter((id) => !shown.has(id))], count: first.length };
}

/**
 * The stage after the next frame: every node the canvas can place from its saved measure, and
 * the next batch of the others (`mustMeasure` of an id no longer in the workflow is false).
 */
export function nextStage(stage: Stage, mustMeasure: (id: string) => boolean): Stage | null {
  const order = stage.order.filter((id, i) => i < stage.count || mustMeasure(id));
  const count = stage.count + STAGE_BATCH;
  return count >= order.length ? null : { order, count };
}

/** The nodes and edges the canvas is handed at a stage; nodes added meanwhile are never held. */
export function stagedGraph(
  nodes: WorkflowNode[],
  edges: WorkflowEdge[],
  stage: Stage | null,
): { shownNodes: WorkflowNode[]; shownEdges: WorkflowEdge[] } {
  if (!stage) return { shownNodes: nodes, shownEdges: edges };
  const held = new Set(stage.order.slice(stage.count));
  const shownNodes = nodes.filter((n) => !held.has(n.id));
  return { shownNodes, shownEdges: edges.filter((e) => !held.has(e.source) && !held.has(e.target)) };
}
