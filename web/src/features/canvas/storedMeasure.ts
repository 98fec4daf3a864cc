// The canvas draws a node it has not measured, wherever it is, because it cannot know the node's
// size or where its edges attach until it has; opening a large workflow therefore drew every
// node. So each node keeps its size and handle places as last measured (saved with it, as the
// size already was), and the canvas is handed those for a node it has not measured in this
// view: it draws only what is on screen, and measures a node afresh when it first draws it.
import type { InternalNode, NodeChange, NodeHandle } from "@xyflow/react";
import type { WorkflowNode } from "../../core/graph";

type HandleBounds = InternalNode["internals"]["handleBounds"];

const tenth = (value: number) => Math.round(value * 10) / 10;

/** The handle places the canvas measured, in the node's own saved form. */
export function handlesFromBounds(bounds: HandleBounds): NodeHandle[] | undefined {
  if (!bounds) return undefined;
  return [...(bounds.source ?? []), ...(bounds.target ?? [])].map(({ id, type, position, x, y, width, height }) => ({
    id: id ?? null,
    type,
    position,
    x: tenth(x),
    y: tenth(y),
    width: tenth(width),
    height: tenth(height),
  }));
}

/** After the canvas measured nodes: each keeps the handle places just measured. */
export function withMeasuredHandles(
  nodes: WorkflowNode[],
  changes: readonly NodeChange<WorkflowNode>[],
  boundsOf: (id: string) => HandleBounds,
): WorkflowNode[] {
  const measured = new Set(changes.flatMap((c) => (c.type === "dimensions" && c.dimensions ? [c.id] : [])));
  if (measured.size === 0) return nodes;
  return nodes.map((node) => {
    if (!measured.has(node.id)) return node;
    const handles = handlesFromBounds(boundsOf(node.id));
    return handles ? { ...node, handles } : node;
  });
}

/**
 * Whether these changes only report, for nodes drawn from their saved measure, the size they
 * were saved with: the canvas already draws them right, and writing the measure back can wait.
 */
export function restatesSavedSizes(changes: readonly NodeChange<WorkflowNode>[], nodes: readonly WorkflowNode[]): boolean {
  const sizes = new Map<string, { width: number; height: number }>();
  for (const c of changes) {
    if (c.type !== "dimensions" || !c.dimensions || c.setAttributes || c.resizing !== undefined) return false;
    sizes.set(c.id, c.dimensions);
  }
  let found = 0;
  for (const node of nodes) {
    const size = sizes.get(node.id);
    if (!size) continue;
    if (!hasStoredMeasure(node) || node.measured?.width !== size.width || node.measured?.height !== size.height) return false;
    found++;
  }
  return found > 0 && found === sizes.size;
}

/** Whether the node holds a size and handle places the canvas can draw it from. */
export function hasStoredMeasure(node: WorkflowNode): boolean {
  const { width, height } = node.measured ?? {};
  return Array.isArray(node.handles) && (width ?? 0) > 0 && (height ?? 0) > 0;
}

/**
 * The node as the canvas is handed it. Not measured in this view: its saved size as the initial
 * size (left unmeasured, so the canvas measures it when it draws it) and its saved handle places.
 * Measured in this view: without the saved handle places, which would otherwise stand in for
 * the canvas's own measure whenever the node changes.
 */
export function nodeForCanvas(node: WorkflowNode, measuredHere: boolean): WorkflowNode {
  if (measuredHere || !hasStoredMeasure(node)) {
    if (node.handles === undefined) return node;
    const { handles: _saved, ...rest } = node;
    return rest as WorkflowNode;
  }
  const { measured, ...rest } = node;
  return { ...rest, initialWidth: measured?.width, initialHeight: measured?.height } as WorkflowNode;
}
