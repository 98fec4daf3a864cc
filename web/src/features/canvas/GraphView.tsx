// The node-graph canvas over the open workflow: the only part of the page that redraws on every
// drag step. The page hands it the editing handlers.
import {
  Background,
  BackgroundVariant,
  ReactFlow,
  SelectionMode,
  type Connection,
  type EdgeChange,
  type FinalConnectionState,
  type NodeChange,
  type NodeTypes,
  type Viewport as FlowViewport,
} from "@xyflow/react";
import "@xyflow/react/dist/style.css";
import { memo, useEffect, useState } from "react";
import { MAX_ZOOM, MIN_ZOOM, type WorkflowEdge, type WorkflowNode } from "../../core/graph";
import { useWorkflowStore } from "../projects";
import { CanvasMinimap } from "./CanvasMinimap";
import { OutputEdge } from "./OutputEdge";
import { useCanvasNodes } from "./useCanvasNodes";
import { useStagedGraph } from "./useStagedGraph";

const edgeTypes = { output: OutputEdge };
const defaultEdgeOptions = { type: "output" };
const connectionLineStyle = { stroke: "var(--color-primary)", strokeWidth: 2, strokeDasharray: "5 5" };
const deleteKeys = ["Backspace", "Delete"];

export interface GraphViewProps {
  nodeTypes: NodeTypes;
  onNodesChange(changes: NodeChange<WorkflowNode>[]): void;
  onEdgesChange(changes: EdgeChange<WorkflowEdge>[]): void;
  onConnect(connection: Connection): void;
  onConnectEnd(event: MouseEvent | TouchEvent, state: FinalConnectionState): void;
  onMoveEnd(event: unknown, viewport: FlowViewport): void;
  /** The event that started or ended a drag of nodes (a mouse or touch event). */
  onNodeDragStart(event: unknown): void;
  onSelectionDragStart(event: unknown): void;
  onNodeDragStop(): void;
  onSelectionDragStop(): void;
  defaultViewport: FlowViewport;
  panMode: boolean;
}

interface FlowGraph {
  nodes: WorkflowNode[];
  edges: WorkflowEdge[];
}
const flowGraphOf = ({ nodes, edges }: FlowGraph): FlowGraph => ({ nodes, edges });

/**
 * The open workflow's nodes and edges as component state rather than a store subscription: the
 * store hook renders at once for every change, so each pointer event of a drag redrew the canvas;
 * a state update made in a pointer event waits for the event's batch, as the library's own
 * state hooks do, and several moves between two frames are drawn once.
 */
function useFlowGraph(): FlowGraph {
  const [graph, setGraph] = useState(() => flowGraphOf(useWorkflowStore.getState()));
  useEffect(() => {
    const follow = (state: FlowGraph) =>
      setGraph((shown) => (shown.nodes === state.nodes && shown.edges === state.edges ? shown : flowGraphOf(state)));
    follow(useWorkflowStore.getState());
    return useWorkflowStore.subscribe(follow);
  }, []);
  return graph;
}

export const GraphView = memo(function GraphView({ nodeTypes, defaultViewport, panMode, onNodesChange, ...handlers }: GraphViewProps) {
  const { nodes, edges } = useFlowGraph();
  const canvas = useCanvasNodes(nodes, onNodesChange);
  const { shownNodes, shownEdges } = useStagedGraph(canvas.canvasNodes, edges, defaultViewport, canvas.mustMeasure);
  return (
    <ReactFlow<WorkflowNode, WorkflowEdge>
      nodes={shownNodes}
      edges={shownEdges}
      nodeTypes={nodeTypes}
      edgeTypes={edgeTypes}
      defaultEdgeOptions={defaultEdgeOptions}
      {...handlers}
      onNodesChange={canvas.onNodesChange}
      onlyRenderVisibleElements
      defaultViewport={defaultViewport}
      minZoom={MIN_ZOOM}
      maxZoom={MAX_ZOOM}
      zoomOnScroll={false}
      zoomOnPinch
      zoomOnDoubleClick={false}
      panOnScroll={false}
      panOnDrag={panMode}
      selectionOnDrag={!panMode}
      selectionMode={SelectionMode.Partial}
      panActivationKeyCode={null}
      deleteKeyCode={deleteKeys}
      snapToGrid={false}
      connectionLineStyle={connectionLineStyle}
      colorMode="dark"
      attributionPosition="bottom-left"
    >
      <Background variant={BackgroundVariant.Dots} gap={24} size={2} color="#3f3f46" />
      <CanvasMinimap />
    </ReactFlow>
  );
});
