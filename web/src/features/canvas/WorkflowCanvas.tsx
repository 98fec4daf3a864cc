// The canvas page's body: the node-graph canvas over the open workflow and the editing rules
// around it (changes, connections, the add-node menu, drops, keys, wheel and undo).
import {
  Background,
  BackgroundVariant,
  ReactFlow,
  SelectionMode,
  applyEdgeChanges,
  applyNodeChanges,
  useReactFlow,
  type Connection,
  type EdgeChange,
  type FinalConnectionState,
  type NodeChange,
  type NodeTypes,
  type Viewport as FlowViewport,
} from "@xyflow/react";
import "@xyflow/react/dist/style.css";
import { memo, useCallback, useEffect, useMemo, useRef, useState, type DragEvent } from "react";
import { useNavigate } from "react-router";
import {
  NODE_KINDS,
  initialNodeData,
  newEdgeId,
  newNodeId,
  duplicateSelection,
  selectAll,
  type NodeKind,
  type WorkflowEdge,
  type WorkflowNode,
} from "../../core/graph";
import { UndoHistory } from "../../core/history/undoHistory";
import { resolveModelConfig, type ModelRef } from "../../core/models";
import { findSavedGeneration, readGenerationPayload } from "../gallery";
import { useProjectsStore, useWorkflowStore } from "../projects";
import { AddNodeMenu } from "./AddNodeMenu";
import { CanvasMinimap } from "./CanvasMinimap";
import { CanvasToolbar, FIT_PADDING, type CanvasTool } from "./CanvasToolbar";
import { connectionPortType, kindForOutputType, planInputDrop, planMenuEdge } from "./connectionPlanning";
import { dropFileName, dropMediaKind, dropMimeType } from "./dropPayload";
import { LeftRail } from "./LeftRail";
import { NodePalette } from "./NodePalette";
import { OutputEdge } from "./OutputEdge";
import { ProjectBar } from "./ProjectBar";
import { SaveBadge } from "./SaveBadge";
import { CanvasPanels } from "./panels";
import { useGalleryOpenStore } from "./galleryOpenStore";
import type { ShortcutAction } from "./shortcuts";
import { useCanvasKeys, useCanvasWheel, useEdgeRectangleSelection } from "./useCanvasInput";
import { useCanvasProject } from "./useCanvasProject";
import { MAX_ZOOM, MIN_ZOOM } from "./wheel";
import { UpdatePill } from "../updates";
import { canvasNodeTypes } from "./nodeTypes";
import { STAGE_BATCH, STAGE_THRESHOLD, stagingOrder } from "./stagedMount";
import "./canvas.css";

interface PendingAddNode {
  position: { x: number; y: number };
  flowPosition: { x: number; y: number };
  sourceNodeId: string;
}

const edgeTypes = { output: OutputEdge };
const defaultEdgeOptions = { type: "output" };
const connectionLineStyle = { stroke: "var(--color-primary)", strokeWidth: 2, strokeDasharray: "5 5" };
const deleteKeys = ["Backspace", "Delete"];

/** The interface scale on #root: fixed positions inside it are in unscaled units. */
function rootScale(): number {
  const root = document.getElementById("root");
  return root ? root.getBoundingClientRect().width / root.offsetWidth || 1 : 1;
}

function pointOf(event: MouseEvent | TouchEvent): { x: number; y: number } {
  if ("changedTouches" in event) {
    const touch = event.changedTouches[0] ?? event.touches[0];
    return { x: touch?.clientX ?? 0, y: touch?.clientY ?? 0 };
  }
  return { x: event.clientX, y: event.clientY };
}

const graphOf = () => {
  const { nodes, edges } = useWorkflowStore.getState();
  return { nodes, edges };
};

interface GraphViewProps {
  nodeTypes: NodeTypes;
  onNodesChange(changes: NodeChange<WorkflowNode>[]): void;
  onEdgesChange(changes: EdgeChange<WorkflowEdge>[]): void;
  onConnect(connection: Connection): void;
  onConnectEnd(event: MouseEvent | TouchEvent, state: FinalConnectionState): void;
  onMoveEnd(event: unknown, viewport: FlowViewport): void;
  defaultViewport: FlowViewport;
  panMode: boolean;
}

/** Large graphs reach the canvas in batches when it first shows them (see stagedMount.ts). */
function useStagedGraph(nodes: WorkflowNode[], edges: WorkflowEdge[], viewport: FlowViewport) {
  const [stage, setStage] = useState<{ order: string[]; count: number } | null>(() => {
    if (nodes.length <= STAGE_THRESHOLD) return null;
    const { order, visible } = stagingOrder(nodes, viewport, { width: window.innerWidth, height: window.innerHeight });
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
    // Nodes added meanwhile (not in the order) are shown at once.
    const known = new Set(stage.order);
    const shownNodes = nodes.filter((n) => shown.has(n.id) || !known.has(n.id));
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

/** The canvas itself: the only part of the page that redraws on every drag step. */
const GraphView = memo(function GraphView({ nodeTypes, defaultViewport, panMode, ...handlers }: GraphViewProps) {
  const { nodes, edges } = useFlowGraph();
  const { shownNodes, shownEdges } = useStagedGraph(nodes, edges, defaultViewport);
  return (
    <ReactFlow<WorkflowNode, WorkflowEdge>
      nodes={shownNodes}
      edges={shownEdges}
      nodeTypes={nodeTypes}
      edgeTypes={edgeTypes}
      defaultEdgeOptions={defaultEdgeOptions}
      {...handlers}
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

export function WorkflowCanvas({ nodeTypes = canvasNodeTypes }: { nodeTypes?: NodeTypes }) {
  const navigate = useNavigate();
  const flow = useReactFlow<WorkflowNode, WorkflowEdge>();
  const wrapper = useRef<HTMLDivElement>(null);
  const history = useMemo(() => new UndoHistory<WorkflowNode, WorkflowEdge>(), []);
  const workflowId = useWorkflowStore((s) => s.id);
  const viewport = useWorkflowStore((s) => s.viewport);
  const projects = useProjectsStore((s) => s.projects);
  const workflowName = useWorkflowStore((s) => s.name);

  const [activeTool, setActiveTool] = useState<CanvasTool>("select");
  const [spaceHeld, setSpaceHeld] = useState(false);
  const [pending, setPending] = useState<PendingAddNode | null>(null);
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [browserOpen, setBrowserOpen] = useState(false);
  // The gallery opens closed each time the page is entered.
  useEffect(() => useGalleryOpenStore.getState().close, []);
  const panMode = activeTool === "pan" || spaceHeld;

  const project = useCanvasProject(useCallback(() => history.clear(), [history]));
  const { markDirty, quietWrite, setDragging } = project;

  // One user action is one undo entry: a deletion reaches the page as an edge and a node
  // notification in the same turn, and only the first takes the snapshot.
  const snapshotTurn = useRef(false);
  const takeSnapshot = useCallback(() => {
    if (snapshotTurn.current) return;
    snapshotTurn.current = true;
    queueMicrotask(() => (snapshotTurn.current = false));
    history.takeSnapshot(graphOf());
  }, [history]);

  const restore = useCallback(
    (entry: { nodes: WorkflowNode[]; edges: WorkflowEdge[] } | undefined) => {
      if (!entry) return;
      const { setNodes, setEdges } = useWorkflowStore.getState();
      setNodes(entry.nodes);
      setEdges(entry.edges);
      // The skip flag is for the notifications of this restore only (the canvas measures
      // restored nodes within a frame); left set, it would cost the next edit its undo entry.
      requestAnimationFrame(() => requestAnimationFrame(() => history.clearSkip()));
    },
    [history],
  );

  // Node and edge changes from the canvas.
  const dragging = useRef(false);
  const onNodesChange = useCallback(
    (changes: NodeChange<WorkflowNode>[]) => {
      const dragStarts = !dragging.current && changes.some((c) => c.type === "position" && c.dragging);
      for (const c of changes) {
        if (c.type === "position" && c.dragging !== undefined) dragging.current = c.dragging;
      }
      setDragging(dragging.current);
      if (!history.consumeSkip() && (dragStarts || changes.some((c) => c.type === "remove"))) takeSnapshot();
      const apply = () => useWorkflowStore.getState().setNodes((current) => applyNodeChanges(changes, current));
      // The canvas measuring its nodes is no edit: opening a project must not rewrite it.
      if (changes.every((c) => c.type === "dimensions" && !c.resizing)) {
        quietWrite(apply);
        return;
      }
      apply();
      markDirty();
    },
    [history, takeSnapshot, markDirty, quietWrite, setDragging],
  );

  const onEdgesChange = useCallback(
    (changes: EdgeChange<WorkflowEdge>[]) => {
      if (!history.consumeSkip() && changes.some((c) => c.type === "remove")) takeSnapshot();
      useWorkflowStore.getState().setEdges((current) => applyEdgeChanges(changes, current));
      markDirty();
    },
    [history, takeSnapshot, markDirty],
  );

  // A view the canvas itself reported: applying it back on the next turn could undo a newer one.
  const viewFromCanvas = useRef<unknown>(null);
  const onMoveEnd = useCallback(
    (_event: unknown, next: FlowViewport) => {
      const current = useWorkflowStore.getState().viewport;
      if (current.x === next.x && current.y === next.y && current.zoom === next.zoom) return;
      useWorkflowStore.getState().setViewport({ x: next.x, y: next.y, zoom: next.zoom });
      viewFromCanvas.current = useWorkflowStore.getState().viewport;
      markDirty();
    },
    [markDirty],
  );
  const onWheelView = useCallback(() => {
    viewFromCanvas.current = useWorkflowStore.getState().viewport;
    markDirty();
  }, [markDirty]);

  // The stored view is applied on the next turn whenever it or the workflow changes.
  useEffect(() => {
    const apply = setTimeout(() => {
      const stored = useWorkflowStore.getState().viewport;
      if (stored !== viewFromCanvas.current) void flow.setViewport(stored);
    });
    return () => clearTimeout(apply);
  }, [flow, workflowId, viewport.x, viewport.y, viewport.zoom]); // eslint-disable-line react-hooks/exhaustive-deps

  // Adding nodes.
  const addNodeAt = useCallback(
    (kind: NodeKind, position: { x: number; y: number }) => {
      const store = useWorkflowStore.getState();
      const id = newNodeId(kind, Date.now(), store.nodes);
      store.addNode({ id, type: kind, position, data: initialNodeData(kind) });
      markDirty();
      return id;
    },
    [markDirty],
  );
  const windowCentre = useCallback(
    () => flow.screenToFlowPosition({ x: window.innerWidth / 2, y: window.innerHeight / 2 }),
    [flow],
  );
  const addNodeAtCentre = useCallback(
    (kind: NodeKind) => {
      if (!NODE_KINDS.includes(kind)) return undefined;
      return addNodeAt(kind, windowCentre());
    },
    [addNodeAt, windowCentre],
  );

  // Connections.
  const onConnect = useCallback(
    (connection: Connection) => {
      takeSnapshot();
      const { source, target, sourceHandle, targetHandle } = connection;
      if (!source || !target) return;
      const store = useWorkflowStore.getState();
      const portType = connectionPortType(store.nodes.find((n) => n.id === target), targetHandle);
      store.addEdge({
        id: newEdgeId(source, target, Date.now(), store.edges),
        source,
        target,
        sourceHandle,
        targetHandle,
        type: "output",
        data: { portType },
      });
      markDirty();
    },
    [takeSnapshot, markDirty],
  );

  const onConnectEnd = useCallback(
    (event: MouseEvent | TouchEvent, state: FinalConnectionState) => {
      if (state.isValid || !state.fromNode || !state.fromHandle) return;
      const point = pointOf(event);
      const over = document.elementFromPoint(point.x, point.y);
      if (!over?.classList.contains("react-flow__pane")) return;
      const flowPosition = flow.screenToFlowPosition(point);
      const fromId = state.fromNode.id;
      if (state.fromHandle.type !== "target") {
        const scale = rootScale();
        setPending({ position: { x: point.x / scale, y: point.y / scale }, flowPosition, sourceNodeId: fromId });
        return;
      }
      const store = useWorkflowStore.getState();
      const plan = planInputDrop(store.nodes.find((n) => n.id === fromId), state.fromHandle.id);
      const id = addNodeAt(plan.kind, flowPosition);
      if (plan.textInputMode) store.updateNode(id, { textInputMode: true });
      store.addEdge({
        id: `e-${id}-${fromId}`,
        source: id,
        target: fromId,
        targetHandle: state.fromHandle.id,
        type: "output",
        data: { portType: plan.portType },
      });
      markDirty();
    },
    [flow, addNodeAt, markDirty],
  );

  const onMenuChoice = useCallback(
    (kind: NodeKind) => {
      if (!pending || !NODE_KINDS.includes(kind)) return;
      const id = addNodeAt(kind, pending.flowPosition);
      const store = useWorkflowStore.getState();
      const source = store.nodes.find((n) => n.id === pending.sourceNodeId);
      const plan = planMenuEdge(kind, pending.sourceNodeId, source);
      if (plan) {
        store.addEdge({
          id: `e-${pending.sourceNodeId}-${id}`,
          source: pending.sourceNodeId,
          target: id,
          targetHandle: plan.targetHandle,
          type: "output",
          data: { portType: plan.portType },
        });
      }
      setPending(null);
    },
    [pending, addNodeAt],
  );

  const onModelChosen = useCallback(
    (ref: ModelRef) => {
      const id = addNodeAt(kindForOutputType(resolveModelConfig(ref)?.outputType), windowCentre());
      useWorkflowStore.getState().updateNode(id, { model: ref });
    },
    [addNodeAt, windowCentre],
  );

  // Gallery drops.
  const onDragOver = useCallback((event: DragEvent) => {
    event.preventDefault();
    event.dataTransfer.dropEffect = "copy";
  }, []);
  const onDrop = useCallback(
    (event: DragEvent) => {
      const payload = readGenerationPayload(event.dataTransfer);
      if (!payload) {
        console.log("[gallery-drop] No generation payload found in drop event");
        return;
      }
      event.preventDefault();
      console.log("[gallery-drop] Received drop:", payload.id, payload.mediaType, payload.filePath);
      if (payload.mediaType === "text") return;
      const position = flow.screenToFlowPosition({ x: event.clientX, y: event.clientY });
      const workflowAtDrop = useWorkflowStore.getState().id;
      // Only a saved generation becomes a node: text from elsewhere can name no file.
      void findSavedGeneration(payload).then((saved) => {
        if (!saved || saved.mediaType === "text" || useWorkflowStore.getState().id !== workflowAtDrop) return;
        const kind = dropMediaKind(saved.mediaType);
        takeSnapshot();
        const id = addNodeAt("MediaUploadNode", position);
        useWorkflowStore.getState().updateNode(id, {
          runState: "success",
          progress: 1,
          errorMessage: null,
          outputType: kind,
          fileName: dropFileName(saved.filePath),
          mimeType: dropMimeType(saved.filePath, kind),
          mediaUrl: saved.filePath,
          replicateUrl: saved.filePath,
        });
      });
    },
    [flow, takeSnapshot, addNodeAt],
  );

  // Keys.
  const runShortcut = useCallback(
    (action: ShortcutAction) => {
      const store = useWorkflowStore.getState();
      switch (action.type) {
        case "spaceDown":
          setSpaceHeld(true);
          return;
        case "undo":
          restore(history.undo(graphOf()));
          return;
        case "redo":
          restore(history.redo(graphOf()));
          return;
        case "selectAll": {
          const all = selectAll(graphOf());
          store.setNodes(all.nodes);
          store.setEdges(all.edges);
          return;
        }
        case "duplicate": {
          const copy = duplicateSelection(graphOf(), Date.now());
          if (!copy) return;
          takeSnapshot();
          store.setNodes(copy.nodes);
          store.setEdges(copy.edges);
          markDirty();
          return;
        }
        case "fitView":
          void flow.fitView({ padding: FIT_PADDING });
          return;
        case "addNode":
          takeSnapshot();
          addNodeAtCentre(action.kind);
          return;
      }
    },
    [history, restore, takeSnapshot, markDirty, flow, addNodeAtCentre],
  );
  useCanvasKeys(runShortcut, () => setSpaceHeld(false));
  useCanvasWheel(wrapper, flow, onWheelView);
  useEdgeRectangleSelection(wrapper, !panMode);

  const openProject = projects.find((p) => p.id === workflowId);
  // Until the active project is loaded the page shows no graph (not the previous one's).
  const activeProjectId = useProjectsStore((s) => s.activeProjectId);
  const ready = activeProjectId === workflowId;
  const togglePalette = useCallback(() => setPaletteOpen((open) => !open), []);

  return (
    <main className={`canvas-page${panMode ? " pan-mode" : ""}`}>
      <div className="canvas-wrapper" ref={wrapper} onDragOver={onDragOver} onDrop={onDrop}>
        {ready && (
          <GraphView
            key={workflowId}
            nodeTypes={nodeTypes}
            onNodesChange={onNodesChange}
            onEdgesChange={onEdgesChange}
            onConnect={onConnect}
            onConnectEnd={onConnectEnd}
            onMoveEnd={onMoveEnd}
            defaultViewport={viewport}
            panMode={panMode}
          />
        )}
      </div>
      {ready && (
        <>
          <ProjectBar
            projectName={openProject?.name ?? workflowName}
            projects={projects}
            currentProjectId={workflowId}
            onProjectSelect={project.switchProject}
            onNewProject={project.newProject}
            onRename={(name) => useProjectsStore.getState().renameProject(workflowId, name)}
          />
          <CanvasToolbar activeTool={activeTool} onToolChange={setActiveTool} />
          <div className="canvas-top-right">
            <SaveBadge status={project.status} />
            <UpdatePill />
          </div>
          <LeftRail
            nodesPanelOpen={paletteOpen}
            onToggleNodesPanel={togglePalette}
            onToggleGallery={useGalleryOpenStore.getState().toggle}
            onOpenSettings={() => navigate("/settings")}
          />
          <NodePalette
            isOpen={paletteOpen}
            onOpenChange={setPaletteOpen}
            onAddNode={(kind) => addNodeAtCentre(kind)}
            onImportFromFal={() => setBrowserOpen(true)}
          />
          <CanvasPanels
            browserOpen={browserOpen}
            onBrowserOpenChange={setBrowserOpen}
            onModelChosen={onModelChosen}
          />
          {pending && <AddNodeMenu position={pending.position} onSelect={onMenuChoice} onClose={() => setPending(null)} />}
        </>
      )}
    </main>
  );
}

