// The workflow as the canvas is handed it while it opens (see stagedMount.ts).
import { useEffect, useMemo, useRef, useState } from "react";
import type { Viewport, WorkflowEdge, WorkflowNode } from "../../core/graph";
import { firstStage, nextStage, stagedGraph } from "./stagedMount";

export function useStagedGraph(
  nodes: WorkflowNode[],
  edges: WorkflowEdge[],
  viewport: Viewport,
  mustMeasure: (node: WorkflowNode) => boolean,
) {
  const [stage, setStage] = useState(() =>
    firstStage(nodes, edges, viewport, { width: window.innerWidth, height: window.innerHeight }, mustMeasure),
  );
  const latest = useRef(nodes);
  useEffect(() => {
    latest.current = nodes;
  });
  useEffect(() => {
    if (!stage) return;
    // After the stage is painted, the next one.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => {
        const byId = new Map(latest.current.map((n) => [n.id, n]));
        const waiting = (id: string) => {
          const node = byId.get(id);
          return node !== undefined && mustMeasure(node);
        };
        setStage((s) => s && nextStage(s, waiting));
      });
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [stage, mustMeasure]);
  return useMemo(() => stagedGraph(nodes, edges, stage), [nodes, edges, stage]);
}
