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
import { memo, useEffect, useMemo, useState } from "react";
import { MAX_ZOOM, MIN_ZOOM, type WorkflowEdge, type WorkflowNode } from "../../core/graph";
import { useWorkflowStore } from "../projects";
import { CanvasMinimap } from "./CanvasMinimap";
import { OutputEdge } from "./OutputEdge";
import { STAGE_BATCH, STAGE_THRESHOLD, stagingOrder } from "./stagedMount";
import { useCanvasNodes } from "./useCanvasNodes";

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

/**
 * Nodes the canvas must draw to measure (no saved size and handle places, not measured in this
 * view) reach it in batches when there are many (see stagedMount.ts); the others at once.
 */
function useStagedGraph(
  nodes: WorkflowNode[],
  edges: WorkflowEdge[],
  viewport: FlowViewport,
  mustMeasure: (node: WorkflowNode) => boolean,
) {
  const [stage, setStage] = useState<{ order: string[]; count: number } | null>(() => {
    const pending = nodes.filter(mustMeasure);
    if (pending.length <= STAGE_THRESHOLD) return null;
    const { order, visible } = stagingOrder(pending, viewport, { width: window.innerWidth, height: window.innerHeight });
    return { order, count: Math.max(visible, 1) };
  });
  useEffect(() => {
    if (!stage) return;
    // After the batch is painted, the next one.
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() =>
        setStage((s) => (!s || s.count + STAGE_BATCH >= s.order.length ? null : { ...s, count: s.count + STAGE_BATCH })),
      );
    });
    return () => {
      cancelAnimationFrame(frame);
      clearTimeout(timer);
    };
  }, [stage]);
  return useMemo(() => {
    if (!stage) return { shownNodes: nodes, shownEdges: edges };
    const shown = new Set(stage.order.slice(0, stage.count));
    // Nodes not waiting for a batch (drawn from their saved measure, or added meanwhile) are shown at once.
    const waiting = new Set(stage.order);
    const shownNodes = nodes.filter((n) => shown.has(n.id) || !waiting.has(n.id));
    const ids = new Set(shownNodes.map((n) => n.id));
    return { shownNodes, shownEdges: edges.filter((e) => ids.has(e.source) && ids.has(e.target)) };
  }, [nodes, edges, stage]);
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
