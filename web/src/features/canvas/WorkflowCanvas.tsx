// The canvas page's body: the node-graph canvas over the open workflow and the editing rules
// around it (changes, connections, the add-node menu, drops, keys, wheel and undo). Every edit
// goes through one path (useGraphEdit) whose table decides its undo snapshot and save status.
import {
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
import { useCallback, useEffect, useMemo, useRef, useState, type DragEvent } from "react";
import { useNavigate } from "react-router";
import {
  NODE_KINDS,
  addNodeAt,
  addNodeForModel,
  addNodeFromOutput,
  addSavedMedia,
  addSourceForInput,
  connect,
  duplicateSelection,
  kindForOutputType,
  selectAll,
  type NodeKind,
  type WorkflowEdge,
  type WorkflowNode,
} from "../../core/graph";
import { fileNameOfPath } from "../../core/mediaFiles";
import { UndoHistory } from "../../core/history/undoHistory";
import { resolveModelConfig, type ModelRef } from "../../core/models";
import { findSavedGeneration, readGenerationPayload } from "../gallery";
import { useProjectsStore, useWorkflowStore } from "../projects";
import { AddNodeMenu } from "./AddNodeMenu";
import { CanvasToolbar, fitWorkflow, type CanvasTool } from "./CanvasToolbar";
import { dropMediaKind, dropMimeType } from "./dropPayload";
import { dragCatchUp, withCatchUp, type Point } from "./dragCatchUp";
import { edgeChangeAction, nodeChangeAction } from "./editRules";
import { GraphView } from "./GraphView";
import { LeftRail } from "./LeftRail";
import { NodePalette } from "./NodePalette";
import { ProjectBar } from "./ProjectBar";
import { SaveBadge } from "./SaveBadge";
import { CanvasPanels } from "./panels";
import { withMeasuredHandles } from "./storedMeasure";
import { useGalleryOpenStore } from "./galleryOpenStore";
import type { ShortcutAction } from "./shortcuts";
import { useCanvasKeys, useCanvasWheel, useEdgeRectangleSelection } from "./useCanvasInput";
import { useCanvasProject } from "./useCanvasProject";
import { currentDocument, useGraphEdit } from "./useGraphEdit";
import { UpdatePill } from "../updates";
import { canvasNodeTypes } from "./nodeTypes";
import "./canvas.css";

interface PendingAddNode {
  position: { x: number; y: number };
  flowPosition: { x: number; y: number };
  sourceNodeId: string;
}

function pointOf(event: MouseEvent | TouchEvent): { x: number; y: number } {
  if ("changedTouches" in event) {
    const touch = event.changedTouches[0] ?? event.touches[0];
    return { x: touch?.clientX ?? 0, y: touch?.clientY ?? 0 };
  }
  return { x: event.clientX, y: event.clientY };
}

export function WorkflowCanvas({ nodeTypes = canvasNodeTypes }: { nodeTypes?: NodeTypes }) {
  const navigate = useNavigate();
  const flow = useReactFlow<WorkflowNode, WorkflowEdge>();
  // The helper object is replaced once the view is ready, its methods are not: the canvas's
  // handlers hold the methods, so it is not handed new handlers (and drawn again) as it opens.
  const { getZoom, getInternalNode, screenToFlowPosition } = flow;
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
  const { setDragging } = project;
  const edit = useGraphEdit(history, project.writeAs);

  const restore = useCallback(
    (action: "undo" | "redo") => {
      const entry = history[action](currentDocument());
      if (!entry) return;
      edit(action, (doc) => ({ ...doc, nodes: entry.nodes, edges: entry.edges }));
      // The skip flag is for the notifications of this restore only (the canvas measures
      // restored nodes within a frame); left set, it would cost the next edit its undo entry.
      requestAnimationFrame(() => requestAnimationFrame(() => history.clearSkip()));
    },
    [history, edit],
  );

  // A node drag's catch-up (see dragCatchUp.ts): the press is recorded before the canvas sees it,
  // from the same events the canvas's drag starts on. Not from pointerdown: after a drag and drop
  // the web view may take the next press for a second button of a pointer still down and send
  // only mousedown, which left a stale press and threw the node far off.
  const press = useRef<Point>({ x: 0, y: 0 });
  const catchUp = useRef<Point>({ x: 0, y: 0 });
  useEffect(() => {
    const element = wrapper.current;
    if (!element) return;
    const onPress = (event: MouseEvent | TouchEvent) => (press.current = pointOf(event));
    element.addEventListener("mousedown", onPress, true);
    element.addEventListener("touchstart", onPress, true);
    return () => {
      element.removeEventListener("mousedown", onPress, true);
      element.removeEventListener("touchstart", onPress, true);
    };
  }, []);
  const onDragStart = useCallback(
    (event: unknown) => (catchUp.current = dragCatchUp(press.current, pointOf(event as MouseEvent | TouchEvent), getZoom())),
    [getZoom],
  );
  const onDragStop = useCallback(() => (catchUp.current = { x: 0, y: 0 }), []);

  // Node and edge changes from the canvas.
  const dragging = useRef(false);
  const onNodesChange = useCallback(
    (reported: NodeChange<WorkflowNode>[]) => {
      const changes = withCatchUp(reported, catchUp.current);
      const action = nodeChangeAction(changes, dragging.current);
      for (const c of changes) {
        if (c.type === "position" && c.dragging !== undefined) dragging.current = c.dragging;
      }
      setDragging(dragging.current);
      // A node the canvas measured keeps its handle places, saved with it (see storedMeasure.ts).
      const boundsOf = (id: string) => getInternalNode(id)?.internals.handleBounds;
      edit(action, (doc) => ({ ...doc, nodes: withMeasuredHandles(applyNodeChanges(changes, doc.nodes), changes, boundsOf) }));
    },
    [edit, setDragging, getInternalNode],
  );

  const onEdgesChange = useCallback(
    (changes: EdgeChange<WorkflowEdge>[]) =>
      edit(edgeChangeAction(changes), (doc) => ({ ...doc, edges: applyEdgeChanges(changes, doc.edges) })),
    [edit],
  );

  // A view the canvas itself reported: applying it back on the next turn could undo a newer one.
  const viewFromCanvas = useRef<unknown>(null);
  const onMoveEnd = useCallback(
    (_event: unknown, next: FlowViewport) => {
      const current = useWorkflowStore.getState().viewport;
      if (current.x === next.x && current.y === next.y && current.zoom === next.zoom) return;
      edit("endViewChange", (doc) => ({ ...doc, viewport: { x: next.x, y: next.y, zoom: next.zoom } }));
      viewFromCanvas.current = useWorkflowStore.getState().viewport;
    },
    [edit],
  );
  const onWheelView = useCallback(
    (next: { x: number; y: number; zoom: number }) => {
      edit("wheel", (doc) => ({ ...doc, viewport: next }));
      viewFromCanvas.current = useWorkflowStore.getState().viewport;
    },
    [edit],
  );

  // The stored view is applied on the next turn whenever it or the workflow changes.
  useEffect(() => {
    const apply = setTimeout(() => {
      const stored = useWorkflowStore.getState().viewport;
      if (stored !== viewFromCanvas.current) void flow.setViewport(stored);
    });
    return () => clearTimeout(apply);
  }, [flow, workflowId, viewport.x, viewport.y, viewport.zoom]); // eslint-disable-line react-hooks/exhaustive-deps

  // Adding nodes.
  const windowCentre = useCallback(
    () => screenToFlowPosition({ x: window.innerWidth / 2, y: window.innerHeight / 2 }),
    [screenToFlowPosition],
  );
  const addAtCentre = useCallback(
    (action: "addFromPalette" | "addByKey", kind: NodeKind) => {
      if (!NODE_KINDS.includes(kind)) return;
      const position = windowCentre();
      edit(action, (doc) => ({ ...doc, ...addNodeAt(doc, kind, position, Date.now()).graph }));
    },
    [edit, windowCentre],
  );

  // Connections.
  const onConnect = useCallback(
    (connection: Connection) => edit("connect", (doc) => ({ ...doc, ...connect(doc, connection, Date.now()) })),
    [edit],
  );

  const onConnectEnd = useCallback(
    (event: MouseEvent | TouchEvent, state: FinalConnectionState) => {
      if (state.isValid || !state.fromNode || !state.fromHandle) return;
      const point = pointOf(event);
      const over = document.elementFromPoint(point.x, point.y);
      if (!over?.classList.contains("react-flow__pane")) return;
      const flowPosition = screenToFlowPosition(point);
      const fromId = state.fromNode.id;
      if (state.fromHandle.type !== "target") {
        setPending({ position: point, flowPosition, sourceNodeId: fromId });
        return;
      }
      const handleId = state.fromHandle.id ?? null;
      edit("addSourceForInput", (doc) => ({ ...doc, ...addSourceForInput(doc, fromId, handleId, flowPosition, Date.now()).graph }));
    },
    [screenToFlowPosition, edit],
  );

  const onMenuChoice = useCallback(
    (kind: NodeKind) => {
      if (!pending || !NODE_KINDS.includes(kind)) return;
      const { sourceNodeId, flowPosition } = pending;
      edit("addFromMenu", (doc) => ({ ...doc, ...addNodeFromOutput(doc, kind, sourceNodeId, flowPosition, Date.now()).graph }));
      setPending(null);
    },
    [pending, edit],
  );

  const onModelChosen = useCallback(
    (ref: ModelRef) => {
      const kind = kindForOutputType(resolveModelConfig(ref)?.outputType);
      const position = windowCentre();
      edit("addForModel", (doc) => ({ ...doc, ...addNodeForModel(doc, kind, ref, position, Date.now()).graph }));
    },
    [edit, windowCentre],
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
      const position = screenToFlowPosition({ x: event.clientX, y: event.clientY });
      const workflowAtDrop = useWorkflowStore.getState().id;
      // Only a saved generation becomes a node: text from elsewhere can name no file.
      void findSavedGeneration(payload).then((saved) => {
        if (!saved || saved.mediaType === "text" || useWorkflowStore.getState().id !== workflowAtDrop) return;
        const kind = dropMediaKind(saved.mediaType);
        const media = {
          outputType: kind,
          path: saved.filePath,
          fileName: fileNameOfPath(saved.filePath),
          mimeType: dropMimeType(saved.filePath, kind),
        };
        edit("dropSavedMedia", (doc) => ({ ...doc, ...addSavedMedia(doc, media, position, Date.now()).graph }));
      });
    },
    [screenToFlowPosition, edit],
  );

  // Keys.
  const runShortcut = useCallback(
    (action: ShortcutAction) => {
      switch (action.type) {
        case "spaceDown":
          setSpaceHeld(true);
          return;
        case "undo":
        case "redo":
          restore(action.type);
          return;
        case "selectAll":
          edit("selectAll", (doc) => ({ ...doc, ...selectAll(doc) }));
          return;
        case "duplicate": {
          const copy = duplicateSelection(currentDocument(), Date.now());
          if (copy) edit("duplicate", (doc) => ({ ...doc, ...copy }));
          return;
        }
        case "fitView":
          fitWorkflow(flow);
          return;
        case "addNode":
          addAtCentre("addByKey", action.kind);
          return;
      }
    },
    [restore, edit, flow, addAtCentre],
  );
  const selectEdges = useCallback(
    (ids: ReadonlySet<string>) =>
      edit("selectEdgesInRectangle", (doc) => ({
        ...doc,
        edges: doc.edges.map((e) => (ids.has(e.id) && !e.selected ? { ...e, selected: true } : e)),
      })),
    [edit],
  );
  useCanvasKeys(runShortcut, () => setSpaceHeld(false));
  useCanvasWheel(wrapper, flow, onWheelView);
  useEdgeRectangleSelection(wrapper, !panMode, selectEdges);

  const openProject = projects.find((p) => p.id === workflowId);
  // Until the active project is loaded the page shows no graph (not the previous one's).
  const activeProjectId = useProjectsStore((s) => s.activeProjectId);
  const ready = activeProjectId === workflowId;
  // The page's parts are memoised and get stable handlers: the save status changes three times
  // a save, and only the badge shows it.
  const togglePalette = useCallback(() => setPaletteOpen((open) => !open), []);
  const openSettings = useCallback(() => navigate("/settings"), [navigate]);
  const renameOpen = useCallback((name: string) => useProjectsStore.getState().renameProject(workflowId, name), [workflowId]);
  const addFromPalette = useCallback((kind: NodeKind) => addAtCentre("addFromPalette", kind), [addAtCentre]);
  const openBrowser = useCallback(() => setBrowserOpen(true), []);
  // The palette closes as the browser is first drawn, in that frame: each is a repaint of the
  // whole window, and the browser's answer would otherwise wait behind the palette's.
  const closePalette = useCallback(() => setPaletteOpen(false), []);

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
            onNodeDragStart={onDragStart}
            onSelectionDragStart={onDragStart}
            onNodeDragStop={onDragStop}
            onSelectionDragStop={onDragStop}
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
            onRename={renameOpen}
          />
          <CanvasToolbar activeTool={activeTool} onToolChange={setActiveTool} />
          <div className="canvas-top-right">
            <SaveBadge status={project.status} reason={project.saveFailure} />
            <UpdatePill />
          </div>
          <LeftRail
            nodesPanelOpen={paletteOpen}
            onToggleNodesPanel={togglePalette}
            onToggleGallery={useGalleryOpenStore.getState().toggle}
            onOpenSettings={openSettings}
          />
          <NodePalette
            isOpen={paletteOpen}
            onOpenChange={setPaletteOpen}
            onAddNode={addFromPalette}
            onImportFromFal={openBrowser}
          />
          <CanvasPanels
            browserOpen={browserOpen}
            onBrowserOpenChange={setBrowserOpen}
            onModelChosen={onModelChosen}
            onBrowserShown={closePalette}
          />
          {pending && <AddNodeMenu position={pending.position} onSelect={onMenuChoice} onClose={() => setPending(null)} />}
        </>
      )}
    </main>
  );
}

