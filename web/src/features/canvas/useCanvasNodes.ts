// The open workflow's nodes as the canvas is handed them, and the canvas's measures of them on
// their way back to the workflow (see storedMeasure.ts).
import type { NodeChange } from "@xyflow/react";
import { useCallback, useEffect, useMemo, useRef, useState } from "react";
import type { WorkflowNode } from "../../core/graph";
import { useWorkflowStore } from "../projects";
import { afterPaint } from "./afterPaint";
import { nodeForCanvas, restatesSavedSizes } from "./storedMeasure";

/**
 * The nodes as the canvas is handed them (see storedMeasure.ts), the same object for the same
 * stored node so the canvas skips the unchanged ones. A node counts as measured in this view once
 * the canvas reports its size.
 */
export function useCanvasNodes(nodes: WorkflowNode[], onNodesChange: (changes: NodeChange<WorkflowNode>[]) => void) {
  const [measuredHere] = useState(() => new Set<string>());
  const [cache] = useState(() => new WeakMap<WorkflowNode, { here: boolean; node: WorkflowNode }>());
  const canvasNodes = useMemo(
    () =>
      nodes.map((node) => {
        const here = measuredHere.has(node.id);
        const cached = cache.get(node);
        if (cached && cached.here === here) return cached.node;
        const drawn = nodeForCanvas(node, here);
        cache.set(node, { here, node: drawn });
        return drawn;
      }),
    [nodes, measuredHere, cache],
  );
  const applySoon = useSavedSizesLater(onNodesChange);
  const onChange = useCallback(
    (changes: NodeChange<WorkflowNode>[]) => {
      for (const c of changes) if (c.type === "dimensions" && c.dimensions) measuredHere.add(c.id);
      applySoon(changes);
    },
    [measuredHere, applySoon],
  );
  // Handed without handle places and not yet measured here: the canvas draws it to measure it.
  const mustMeasure = useCallback((node: WorkflowNode) => !measuredHere.has(node.id) && node.handles === undefined, [measuredHere]);
  return { canvasNodes, onNodesChange: onChange, mustMeasure };
}

/**
 * The canvas measures each node it first draws, and a node drawn from its saved measure is
 * usually found as saved. Written back at once, that measure (new node objects, the canvas drawn
 * again) held up the first frame of an opening workflow; it is written after that frame instead,
 * and before any other change, which keeps the order of changes. The node counts as measured here
 * meanwhile, so a change of it hands the canvas its measure rather than the saved places.
 */
function useSavedSizesLater(apply: (changes: NodeChange<WorkflowNode>[]) => void) {
  const held = useRef<NodeChange<WorkflowNode>[]>([]);
  const cancel = useRef<() => void>(() => {});
  const flush = useCallback(() => {
    const changes = held.current;
    held.current = [];
    if (changes.length > 0) apply(changes);
  }, [apply]);
  // A measure held when the view goes (another workflow opened) is dropped: its node ids may
  // name nodes of the next one.
  useEffect(
    () => () => {
      held.current = [];
      cancel.current();
    },
    [],
  );
  return useCallback(
    (changes: NodeChange<WorkflowNode>[]) => {
      if (restatesSavedSizes(changes, useWorkflowStore.getState().nodes)) {
        if (held.current.length === 0) cancel.current = afterPaint(flush);
        held.current.push(...changes);
        return;
      }
      flush();
      apply(changes);
    },
    [apply, flush],
  );
}
