// The canvas starts a node drag on the first pointer move past its threshold and measures the
// grab from that move, so the move's travel would be missing for the whole drag: with a coarse
// pointer (10-30 px between events) the node trails it visibly. The catch-up is that travel, in
// canvas units, from the press to the drag's start; every position the drag reports gets it.
import type { NodeChange } from "@xyflow/react";

export interface Point {
  x: number;
  y: number;
}

export const dragCatchUp = (press: Point, dragStart: Point, zoom: number): Point => ({
  x: (dragStart.x - press.x) / zoom,
  y: (dragStart.y - press.y) / zoom,
});

export function withCatchUp<T extends NodeChange>(changes: T[], catchUp: Point): T[] {
  if (catchUp.x === 0 && catchUp.y === 0) return changes;
  return changes.map((c) =>
    c.type === "position" && c.position && c.dragging !== undefined
      ? { ...c, position: { x: c.position.x + catchUp.x, y: c.position.y + catchUp.y } }
      : c,
  );
}
