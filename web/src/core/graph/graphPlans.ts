// How the canvas's gestures build nodes and edges: each plan takes the graph and returns the
// next one, so the canvas's one edit path can snapshot, apply and mark it like any other edit.
import type { ModelRef } from "../models/types";
import { connectionPortType, planInputDrop, planMenuEdge } from "./connectionPlanning";
import { newEdgeId, newNodeId, type Graph } from "./edits";
import { initialNodeData } from "./nodeData";
import type { NodeData, NodeDataPatch, NodeKind, WorkflowEdge } from "./types";

type Point = { x: number; y: number };

export interface Planned {
  graph: Graph;
  /** The node the plan added, if any. */
  nodeId?: string;
}

/** A node of the kind with its initial data (patched), appended at the position. */
export function addNodeAt(graph: Graph, kind: NodeKind, position: Point, now: number, patch: NodeDataPatch = {}): Planned {
  const id = newNodeId(kind, now, graph.nodes);
  const data = { ...initialNodeData(kind), ...patch } as NodeData;
  return { graph: { nodes: [...graph.nodes, { id, type: kind, position, data }], edges: graph.edges }, nodeId: id };
}

const withEdge = (graph: Graph, edge: WorkflowEdge): Graph => ({ nodes: graph.nodes, edges: [...graph.edges, edge] });

export interface HandleConnection {
  source: string | null;
  target: string | null;
  sourceHandle?: string | null;
  targetHandle?: string | null;
}

/** A connection completed on a handle; the same graph when an end is missing. */
export function connect(graph: Graph, connection: HandleConnection, now: number): Graph {
  const { source, target, sourceHandle, targetHandle } = connection;
  if (!source || !target) return graph;
  const portType = connectionPortType(
    graph.nodes.find((n) => n.id === target),
    targetHandle,
  );
  return withEdge(graph, {
    id: newEdgeId(source, target, now, graph.edges),
    source,
    target,
    sourceHandle,
    targetHandle,
    type: "output",
    data: { portType },
  });
}

/** A drag from an input handle released on empty canvas: a new source node wired into that input. */
export function addSourceForInput(graph: Graph, targetId: string, handleId: string | null, position: Point, now: number): Planned {
  const plan = planInputDrop(
    graph.nodes.find((n) => n.id === targetId),
    handleId,
  );
  const added = addNodeAt(graph, plan.kind, position, now, plan.textInputMode ? { textInputMode: true } : {});
  const id = added.nodeId!;
  const edge: WorkflowEdge = {
    id: `e-${id}-${targetId}`,
    source: id,
    target: targetId,
    targetHandle: handleId,
    type: "output",
    data: { portType: plan.portType },
  };
  return { graph: withEdge(added.graph, edge), nodeId: id };
}

/** A kind chosen in the add-node menu after an output was dragged out: the node, and its edge when one fits. */
export function addNodeFromOutput(graph: Graph, kind: NodeKind, sourceId: string, position: Point, now: number): Planned {
  const added = addNodeAt(graph, kind, position, now);
  const id = added.nodeId!;
  const plan = planMenuEdge(
    kind,
    sourceId,
    graph.nodes.find((n) => n.id === sourceId),
  );
  if (!plan) return added;
  const edge: WorkflowEdge = {
    id: `e-${sourceId}-${id}`,
    source: sourceId,
    target: id,
    targetHandle: plan.targetHandle,
    type: "output",
    data: { portType: plan.portType },
  };
  return { graph: withEdge(added.graph, edge), nodeId: id };
}

/** A node for a model chosen in the model browser. */
export const addNodeForModel = (graph: Graph, kind: NodeKind, model: ModelRef, position: Point, now: number): Planned =>
  addNodeAt(graph, kind, position, now, { model });

export interface SavedMedia {
  outputType: "image" | "video" | "audio";
  path: string;
  fileName: string;
  mimeType: string;
}

/** A saved generation dropped on the canvas: a Media Upload node that already holds its file. */
export const addSavedMedia = (graph: Graph, media: SavedMedia, position: Point, now: number): Planned =>
  addNodeAt(graph, "MediaUploadNode", position, now, {
    runState: "success",
    progress: 1,
    errorMessage: null,
    outputType: media.outputType,
    fileName: media.fileName,
    mimeType: media.mimeType,
    mediaUrl: media.path,
    replicateUrl: media.path,
  });
