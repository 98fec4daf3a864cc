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
import { memo, useCallback, useEffect, useMemo, useRef, useState } from "react";
import { MAX_ZOOM, MIN_ZOOM, type WorkflowEdge, type WorkflowNode } from "../../core/graph";
import { useWorkflowStore } from "../projects";
import { CanvasMinimap } from "./CanvasMinimap";
import { OutputEdge } from "./OutputEdge";
import { STAGE_BATCH, STAGE_THRESHOLD, stagingOrder } from "./stagedMount";
import { nodeForCanvas, restatesSavedSizes } from "./storedMeasure";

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

/**
 * The nodes as the canvas is handed them (see storedMeasure.ts), the same object for the same
 * stored node so the canvas skips the unchanged ones. A node counts as measured in this view once
 * the canvas reports its size.
 */
function useCanvasNodes(nodes: WorkflowNode[], onNodesChange: GraphViewProps["onNodesChange"]) {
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
  const onChange = useSavedSizesLater(
    useCallback(
      (changes: NodeChange<WorkflowNode>[]) => {
        for (const c of changes) if (c.type === "dimensions" && c.dimensions) measuredHere.add(c.id);
        onNodesChange(changes);
      },
      [measuredHere, onNodesChange],
    ),
    measuredHere,
  );
  // Handed without handle places and not yet measured here: the canvas draws it to measure it.
  const mustMeasure = useCallback((node: WorkflowNode) => !measuredHere.has(node.id) && node.handles === undefined, [measuredHere]);
  return { canvasNodes, onNodesChange: onChange, mustMeasure };
}

/**
 * The canvas measures each node it first draws, and a node drawn from its saved measure is
 * usually found as saved. Written back at once, that measure (new node objects, the canvas drawn
 * again) held up the first frame of an opening workflow; it is written after that frame instead,
 * and before any other change, which keeps the order of changes. Meanwhile the node counts as
 * measured here, so a change of it hands the canvas its measure rather than the saved places.
 */
function useSavedSizesLater(apply: (changes: NodeChange<WorkflowNode>[]) => void, measuredHere: Set<string>) {
  const held = useRef<NodeChange<WorkflowNode>[]>([]);
  const timers = useRef<{ frame?: number; timer?: ReturnType<typeof setTimeout> }>({});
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
      cancelAnimationFrame(timers.current.frame ?? 0);
      clearTimeout(timers.current.timer);
    },
    [],
  );
  return useCallback(
    (changes: NodeChange<WorkflowNode>[]) => {
      if (restatesSavedSizes(changes, useWorkflowStore.getState().nodes)) {
        for (const c of changes) if (c.type === "dimensions") measuredHere.add(c.id);
        if (held.current.length === 0) {
          timers.current.frame = requestAnimationFrame(() => (timers.current.timer = setTimeout(flush)));
        }
        held.current.push(...changes);
        return;
      }
      flush();
      apply(changes);
    },
    [apply, flush, measuredHere],
  );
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
