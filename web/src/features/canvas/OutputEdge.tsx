// The view of every edge: a curve coloured by the port it feeds, with a glow and a delete
// button when selected, a pulse after its source ran, and a moving dash while its target runs.
import { EdgeLabelRenderer, getBezierPath, useNodesData, useReactFlow, type EdgeProps } from "@xyflow/react";
import { X } from "lucide-react";
import { memo } from "react";
import type { NodeData, WorkflowEdge } from "../../core/graph";
import { edgeColor } from "./edgeColors";

/** Shown on a selected edge; the removal reaches the page like any other (with an undo snapshot). */
function DeleteEdgeButton({ id, x, y }: { id: string; x: number; y: number }) {
  const flow = useReactFlow();
  return (
    <EdgeLabelRenderer>
      <button
        type="button"
        title="Delete edge"
        aria-label="Delete edge"
        className="edge-delete nodrag nopan"
        style={{ transform: `translate(-50%, -50%) translate(${x}px, ${y}px)` }}
        onPointerDown={(event) => event.stopPropagation()}
        onClick={(event) => {
          event.stopPropagation();
          void flow.deleteElements({ edges: [{ id }] });
        }}
      >
        <X size={12} aria-hidden="true" />
      </button>
    </EdgeLabelRenderer>
  );
}

function OutputEdgeView(props: EdgeProps<WorkflowEdge>) {
  const { id, source, target, sourceX, sourceY, targetX, targetY, sourcePosition, targetPosition, selected, data } = props;
  const sourceData = useNodesData(source)?.data as NodeData | undefined;
  const running = (useNodesData(target)?.data as NodeData | undefined)?.runState === "running";
  const [path, labelX, labelY] = getBezierPath({ sourceX, sourceY, sourcePosition, targetX, targetY, targetPosition, curvature: 0.25 });
  const color = edgeColor(data?.portType, sourceData);
  const width = selected ? 4 : 2.5;

  return (
    <>
      {/* The grab area: hit as a stroke (the edge's pointer-events) without being painted. A
          transparent stroke was still painted, and a large workflow repaints the edges that cross
          what a drag moves on every frame. */}
      <path d={path} fill="none" strokeOpacity={0} strokeWidth={20} className="react-flow__edge-interaction" />
      {selected && <path d={path} fill="none" stroke={color} strokeWidth={10} strokeOpacity={0.15} />}
      {data?.pulse && <path d={path} fill="none" stroke={color} strokeWidth={6} strokeOpacity={0.3} className="edge-pulse" />}
      <path
        id={id}
        d={path}
        className="react-flow__edge-path"
        style={{ stroke: color, strokeWidth: width, opacity: running ? 0.4 : 1, fill: "none" }}
      />
      {running && (
        <path d={path} fill="none" stroke={color} strokeWidth={width} strokeDasharray="6 4" className="edge-running" />
      )}
      {selected && <DeleteEdgeButton id={id} x={labelX} y={labelY} />}
    </>
  );
}

export const OutputEdge = memo(OutputEdgeView);
