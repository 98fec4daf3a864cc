// The canvas's one edit path: an edit names its action and gives the next graph; the action's row
// of the edit table decides whether an undo snapshot comes first and what the save status does.
import { useCallback, useRef } from "react";
import type { Viewport, WorkflowEdge, WorkflowNode } from "../../core/graph";
import type { UndoHistory } from "../../core/history/undoHistory";
import { useWorkflowStore } from "../projects";
import { EDIT_RULES, type EditAction, type StatusEffect } from "./editRules";

export interface CanvasDocument {
  nodes: WorkflowNode[];
  edges: WorkflowEdge[];
  viewport: Viewport;
}

export type Edit = (action: EditAction, next: (current: CanvasDocument) => CanvasDocument) => void;

/** Runs a store write as an edit with this status effect (see useCanvasProject). */
export type WriteAs = (effect: StatusEffect, write: () => void) => void;

export const currentDocument = (): CanvasDocument => {
  const { nodes, edges, viewport } = useWorkflowStore.getState();
  return { nodes, edges, viewport };
};

export function useGraphEdit(history: UndoHistory<WorkflowNode, WorkflowEdge>, writeAs: WriteAs): Edit {
  // One user action is one undo entry: a deletion reaches the page as an edge and a node
  // notification in the same turn, and only the first takes the snapshot.
  const snapshotTurn = useRef(false);
  return useCallback(
    (action, next) => {
      const rule: { snapshot: boolean; status: StatusEffect; notification?: true } = EDIT_RULES[action];
      const restoring = rule.notification ? history.consumeSkip() : false;
      const current = currentDocument();
      if (rule.snapshot && !restoring && !snapshotTurn.current) {
        snapshotTurn.current = true;
        queueMicrotask(() => (snapshotTurn.current = false));
        history.takeSnapshot({ nodes: current.nodes, edges: current.edges });
      }
      const result = next(current);
      writeAs(rule.status, () => {
        const store = useWorkflowStore.getState();
        // Nodes before edges, as an undo replaces them.
        if (result.nodes !== current.nodes) store.setNodes(result.nodes);
        if (result.edges !== current.edges) store.setEdges(result.edges);
        if (result.viewport !== current.viewport) store.setViewport(result.viewport);
      });
    },
    [history, writeAs],
  );
}
