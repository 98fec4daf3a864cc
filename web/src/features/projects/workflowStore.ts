// The one workflow open on the canvas. Not persisted: it changes on every drag step and
// keystroke, and the canvas writes it back into its project on its own schedule. Actions call the
// pure edits of core/graph and start nothing: timers (the edge pulse) live with the runs.
import { create } from "zustand";
import { newUuid } from "../../core/uuid";
import { migrateEdges } from "../../core/graph/graph";
import { patchNodeData, removeEdgesIntoHandles, setEdgePulse } from "../../core/graph/workflowEdits";
import {
  DEFAULT_VIEWPORT,
  UNTITLED_WORKFLOW,
  type NodeDataPatch,
  type RunCancelHandle,
  type Viewport,
  type Workflow,
  type WorkflowEdge,
  type WorkflowNode,
} from "../../core/graph/types";

type ListUpdate<T> = T[] | ((current: T[]) => T[]);

export interface WorkflowActions {
  setNodes(update: ListUpdate<WorkflowNode>): void;
  setEdges(update: ListUpdate<WorkflowEdge>): void;
  setViewport(viewport: Viewport): void;
  updateNode(nodeId: string, patch: NodeDataPatch): void;
  setNodeAbortController(nodeId: string, handle: RunCancelHandle | null): void;
  cancelNodeRun(nodeId: string): void;
  /** Turns the highlight of the edges leaving the node on or off. */
  setEdgePulse(nodeId: string, pulse: boolean): void;
  addNode(node: WorkflowNode): void;
  addEdge(edge: WorkflowEdge): void;
  removeEdgesForHandles(nodeId: string, handles: readonly string[]): void;
  loadWorkflow(id: string, name: string, nodes: WorkflowNode[], edges: WorkflowEdge[], viewport?: Viewport | null): void;
}

export type WorkflowState = Workflow & WorkflowActions;

const apply = <T>(update: ListUpdate<T>, current: T[]) => (typeof update === "function" ? update(current) : update);

export function createWorkflowState(): Workflow {
  return { id: newUuid(), name: UNTITLED_WORKFLOW, nodes: [], edges: [], viewport: { ...DEFAULT_VIEWPORT }, abortControllers: {} };
}

export const useWorkflowStore = create<WorkflowState>()((set, get) => ({
  ...createWorkflowState(),

  setNodes: (update) => set((s) => ({ nodes: apply(update, s.nodes) })),
  setEdges: (update) => set((s) => ({ edges: apply(update, s.edges) })),
  setViewport: (viewport) => set({ viewport }),

  updateNode: (nodeId, patch) => {
    const nodes = patchNodeData(get().nodes, nodeId, patch);
    if (nodes !== get().nodes) set({ nodes });
  },

  setNodeAbortController: (nodeId, handle) =>
    set((s) => {
      const abortControllers = { ...s.abortControllers };
      if (handle) abortControllers[nodeId] = handle;
      else delete abortControllers[nodeId];
      return { abortControllers };
    }),

  cancelNodeRun: (nodeId) => {
    const handle = get().abortControllers[nodeId];
    if (handle) {
      handle.abort();
      get().setNodeAbortController(nodeId, null);
    }
    get().updateNode(nodeId, { runState: "idle", progress: 0, errorMessage: "Cancelled by user" });
  },

  setEdgePulse: (nodeId, pulse) => set((s) => ({ edges: setEdgePulse(s.edges, nodeId, pulse) })),

  addNode: (node) => set((s) => ({ nodes: [...s.nodes, node] })),
  addEdge: (edge) => set((s) => ({ edges: [...s.edges, edge] })),

  removeEdgesForHandles: (nodeId, handles) => set((s) => ({ edges: removeEdgesIntoHandles(s.edges, nodeId, handles) })),

  loadWorkflow: (id, name, nodes, edges, viewport) =>
    set({
      id,
      name,
      nodes,
      edges: migrateEdges(edges, nodes),
      viewport: viewport ?? { ...DEFAULT_VIEWPORT },
      abortControllers: {},
    }),
}));
