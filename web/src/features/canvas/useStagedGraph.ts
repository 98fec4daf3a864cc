// The workflow as the canvas is handed it while it opens (see stagedMount.ts).
import { useEffect, useMemo, useState } from "react";
import type { Viewport, WorkflowEdge, WorkflowNode } from "../../core/graph";
import { afterPaint } from "./afterPaint";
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
  // After the stage is painted, the next one.
  useEffect(() => (stage ? afterPaint(() => setStage(nextStage(stage))) : undefined), [stage]);
  return useMemo(() => stagedGraph(nodes, edges, stage), [nodes, edges, stage]);
}
