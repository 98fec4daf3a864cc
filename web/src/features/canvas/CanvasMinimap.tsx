// The minimap in the canvas's bottom-right corner, for display only. While a node is being
// dragged it keeps showing the graph as it was when the drag began and catches up on release:
// without a GPU, any change in the map's corner made each frame of the drag repaint the whole
// canvas between the dragged node and the map, nearly doubling the cost of every frame.
import { Panel, useStore, type Node, type ReactFlowState } from "@xyflow/react";
import { memo, useMemo } from "react";
import { MINIMAP_MASK_COLOR, MINIMAP_SIZE, minimapFrame, nodeShapes, viewRect } from "./minimapDrawing";

const panelStyle = { margin: 16 };
const selectNodes = (s: ReactFlowState) => s.nodes;
/** Holds on to the nodes shown before a drag began until no node is dragged any more. */
const heldWhileDragging = (shown: Node[], next: Node[]) => shown === next || next.some((n) => n.dragging);
const selectTransform = (s: ReactFlowState) => s.transform;
const selectWidth = (s: ReactFlowState) => s.width;
const selectHeight = (s: ReactFlowState) => s.height;

export const CanvasMinimap = memo(function CanvasMinimap() {
  const nodes = useStore(selectNodes, heldWhileDragging);
  const transform = useStore(selectTransform);
  const width = useStore(selectWidth);
  const height = useStore(selectHeight);
  const { shapes, bounds } = useMemo(() => nodeShapes(nodes), [nodes]);
  const { viewBox, mask } = minimapFrame(bounds, viewRect(transform, width, height));
  return (
    <Panel position="bottom-right" className="react-flow__minimap" style={panelStyle}>
      <svg
        width={MINIMAP_SIZE.width}
        height={MINIMAP_SIZE.height}
        viewBox={viewBox}
        className="react-flow__minimap-svg"
        role="img"
        aria-label="Mini Map"
      >
        {shapes.map(({ color, d }) => (
          <path key={color} className="canvas-minimap-nodes" d={d} fill={color} />
        ))}
        <path d={mask} fill={MINIMAP_MASK_COLOR} fillRule="evenodd" pointerEvents="none" />
      </svg>
    </Panel>
  );
});
