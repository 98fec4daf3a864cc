// Opening a large workflow: the canvas draws every node once before it can tell which are off
// screen, and a few hundred node views at once freeze the window for seconds. So the nodes are
// handed to it in batches, nearest the view first; the first batch is what the view shows.
import type { Viewport, WorkflowNode } from "../../core/graph";

export const STAGE_THRESHOLD = 60;
export const STAGE_BATCH = 40;
/** A node's size before the canvas has measured it: about a generation node. */
const GUESS = { width: 300, height: 420 };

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
    const inside = x < right && x + GUESS.width > left && y < bottom && y + GUESS.height > top;
    return { id: n.id, inside, distance: Math.hypot(x + GUESS.width / 2 - centre.x, y + GUESS.height / 2 - centre.y) };
  });
  ranked.sort((a, b) => Number(b.inside) - Number(a.inside) || a.distance - b.distance);
  return { order: ranked.map((r) => r.id), visible: ranked.filter((r) => r.inside).length };
}
