// The document model: the graph of nodes and edges that the canvas edits and projects save.
// Node and edge types are the canvas library's own, so the canvas can work on them directly;
// view fields it adds (measured size, dragging) travel with the node and are saved unchanged.
import type { Edge, Node } from "@xyflow/react";
import type { ModelInputs, ModelRef, OutputType, PortType } from "../models/types";

export type GenerationNodeKind = "ImageNode" | "VideoNode" | "TextNode" | "AudioNode";
export type NodeKind = GenerationNodeKind | "MediaUploadNode";
export const NODE_KINDS: readonly NodeKind[] = ["ImageNode", "VideoNode", "TextNode", "AudioNode", "MediaUploadNode"];

export type RunState = "idle" | "running" | "success" | "error";

export interface Viewport {
  x: number;
  y: number;
  zoom: number;
}
export const DEFAULT_VIEWPORT: Viewport = { x: 0, y: 0, zoom: 1 };

/** The canvas keeps its zoom within this range, however it is set. */
export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 2;
export const clampZoom = (zoom: number) => Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));

type CommonData<K extends NodeKind> = {
  kind: K;
  title: string;
  runState: RunState;
  progress: number;
  errorMessage: string | null;
  outputType: OutputType;
};

type GenerationData<K extends GenerationNodeKind> = CommonData<K> & {
  model: ModelRef;
  /** The node's own prompt and the parameter values the user set, sent as they stand. */
  inputs: ModelInputs;
  lastSavedPath: string | null;
};

export type ImageNodeData = GenerationData<"ImageNode"> & {
  lastOutputUrl: string | null;
};
export type VideoNodeData = GenerationData<"VideoNode"> & {
  lastOutputUrl: string | null;
  fileName: string;
  mimeType: string;
  /** Offered on the output while lastOutputUrl is empty. */
  sourcePath: string;
};
export type TextNodeData = GenerationData<"TextNode"> & {
  text: string;
  /** True: a manual text source; false or absent: runs a language model. */
  textInputMode?: boolean;
  /** Set while `text` holds only the beginning of a long text whose whole is in this saved file. */
  textFile?: string;
};
export type AudioNodeData = GenerationData<"AudioNode"> & {
  lastOutputUrl: string | null;
  voiceId?: string | null;
  voiceName?: string | null;
};
export type MediaUploadNodeData = CommonData<"MediaUploadNode"> & {
  fileName: string;
  mimeType: string;
  mediaUrl: string | null;
  replicateUrl: string | null;
};

export type NodeData = ImageNodeData | VideoNodeData | TextNodeData | AudioNodeData | MediaUploadNodeData;
export type GenerationNodeData = Exclude<NodeData, MediaUploadNodeData>;

/** Members any node data may take in an `updateNode` patch. */
export type NodeDataPatch = Partial<
  Omit<ImageNodeData, "kind"> &
    Omit<VideoNodeData, "kind"> &
    Omit<TextNodeData, "kind"> &
    Omit<AudioNodeData, "kind"> &
    Omit<MediaUploadNodeData, "kind">
>;

export type WorkflowNode = Node<NodeData, NodeKind> & { type: NodeKind };

export type EdgeData = {
  /** Type of the target port, or null; decides the edge's colour. */
  portType: PortType | null;
  /** True while the edge pulses after its source finished a run. */
  pulse?: boolean;
};
export type WorkflowEdge = Edge<EdgeData, "output">;

/** A cancel token that a run watches. */
export type RunCancelHandle = AbortController;

export interface Workflow {
  id: string;
  name: string;
  nodes: WorkflowNode[];
  edges: WorkflowEdge[];
  viewport: Viewport;
  /** Transient: never saved. */
  abortControllers: Record<string, RunCancelHandle>;
}

export interface Project {
  id: string;
  name: string;
  createdAt: number;
  lastModified: number;
  nodes: WorkflowNode[];
  edges: WorkflowEdge[];
  viewport: Viewport;
}

export const UNTITLED_WORKFLOW = "Untitled Workflow";
