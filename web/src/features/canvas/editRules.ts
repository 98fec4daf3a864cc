// Every edit the canvas page makes, and what each one does besides changing the graph: whether
// it takes an undo snapshot first and what it does to the save status. The canvas's one edit path
// reads this table; nothing else decides either.
import type { EdgeChange, NodeChange } from "@xyflow/react";

/**
 * "dirty": the status becomes dirty. "dirtyIfSaved": a saved graph becomes dirty, a save in
 * progress goes on (and writes the change), and nothing counts while a project is being loaded.
 * "none": the write is no edit (the canvas measuring the nodes it drew).
 */
export type StatusEffect = "dirty" | "dirtyIfSaved" | "none";

export interface EditRule {
  snapshot: boolean;
  status: StatusEffect;
  /** A change notification of the canvas: it consumes the skip flag that an undo or redo leaves. */
  notification?: true;
}

export const EDIT_RULES = {
  measureNodes: { snapshot: false, status: "none", notification: true },
  changeNodes: { snapshot: false, status: "dirty", notification: true },
  startNodeDrag: { snapshot: true, status: "dirty", notification: true },
  removeNodes: { snapshot: true, status: "dirty", notification: true },
  changeEdges: { snapshot: false, status: "dirty", notification: true },
  removeEdges: { snapshot: true, status: "dirty", notification: true },
  connect: { snapshot: true, status: "dirty" },
  addSourceForInput: { snapshot: false, status: "dirty" },
  addFromMenu: { snapshot: false, status: "dirty" },
  addFromPalette: { snapshot: false, status: "dirty" },
  addForModel: { snapshot: false, status: "dirty" },
  addByKey: { snapshot: true, status: "dirty" },
  dropSavedMedia: { snapshot: true, status: "dirty" },
  duplicate: { snapshot: true, status: "dirty" },
  selectAll: { snapshot: false, status: "dirtyIfSaved" },
  selectEdgesInRectangle: { snapshot: false, status: "dirtyIfSaved" },
  undo: { snapshot: false, status: "dirtyIfSaved" },
  redo: { snapshot: false, status: "dirtyIfSaved" },
  wheel: { snapshot: false, status: "dirty" },
  endViewChange: { snapshot: false, status: "dirty" },
} as const satisfies Record<string, EditRule>;

export type EditAction = keyof typeof EDIT_RULES;

/** Writers outside the canvas's edits: node views, runs. */
export const OTHER_WRITER: EditRule = { snapshot: false, status: "dirtyIfSaved" };

/**
 * Which edit a node change notification is. `dragging` tells whether a drag was already in
 * progress before it: only the notification that starts a drag takes the snapshot.
 */
export function nodeChangeAction(changes: readonly NodeChange[], dragging: boolean): EditAction {
  if (changes.some((c) => c.type === "remove")) return "removeNodes";
  if (!dragging && changes.some((c) => c.type === "position" && c.dragging)) return "startNodeDrag";
  // The canvas measuring its nodes is no edit: opening a project must not rewrite it.
  if (changes.length > 0 && changes.every((c) => c.type === "dimensions" && !c.resizing)) return "measureNodes";
  return "changeNodes";
}

export const edgeChangeAction = (changes: readonly EdgeChange[]): EditAction =>
  changes.some((c) => c.type === "remove") ? "removeEdges" : "changeEdges";
