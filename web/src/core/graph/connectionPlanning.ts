// Where a dragged connection lands: which port a new node's edge feeds and what kind of node a
// dragged input asks for.
import { resolveModelConfig } from "../models/modelConfig";
import type { ModelRef, OutputType, PortType } from "../models/types";
import { firstCompatiblePort, nodeOutputType, portTypeForHandle } from "./graph";
import { initialNodeData } from "./nodeData";
import type { NodeData, NodeKind, WorkflowNode } from "./types";

export const GENERATION_KINDS: readonly NodeKind[] = ["ImageNode", "VideoNode", "TextNode", "AudioNode"];
const PORT_PREFIX = "port:";

const modelOf = (data: NodeData | undefined): ModelRef | undefined =>
  data && "model" in data ? data.model : undefined;

/** The port type of a connection completed on a handle; none when the target is gone. */
export function connectionPortType(target: WorkflowNode | undefined, targetHandle: string | null | undefined) {
  return target ? (portTypeForHandle(target.data, targetHandle) ?? null) : null;
}

export interface InputDropPlan {
  kind: "TextNode" | "MediaUploadNode";
  textInputMode: boolean;
  portType: PortType;
}

/** A drag from an input handle released on empty canvas: the source node to make for it. */
export function planInputDrop(dragged: WorkflowNode | undefined, handleId: string | null | undefined): InputDropPlan {
  const key = handleId?.startsWith(PORT_PREFIX) ? handleId.slice(PORT_PREFIX.length) : "";
  const model = modelOf(dragged?.data);
  const port = model ? resolveModelConfig(model)?.ports.find((p) => p.key === key) : undefined;
  const portType: PortType = port?.type ?? "text";
  const media = ["image", "images", "video", "media", "audio"].includes(portType);
  return media
    ? { kind: "MediaUploadNode", textInputMode: false, portType }
    : { kind: "TextNode", textInputMode: true, portType };
}

export interface MenuEdgePlan {
  targetHandle: string;
  portType: PortType | null;
}

/**
 * A kind chosen in the add-node menu after an output was dragged out: the port of the new node
 * that the edge feeds, or none when no edge is made (no source, or a Media Upload node).
 */
export function planMenuEdge(kind: NodeKind, sourceId: string | undefined, source: WorkflowNode | undefined): MenuEdgePlan | undefined {
  if (!sourceId || !GENERATION_KINDS.includes(kind)) return undefined;
  const sourceType: PortType = source ? nodeOutputType(source.data) : "media";
  const model = modelOf(initialNodeData(kind));
  const ports = (model ? resolveModelConfig(model)?.ports : undefined) ?? [];
  const targetHandle = firstCompatiblePort(sourceType, ports) ?? "port:image";
  const port = ports.find((p) => PORT_PREFIX + p.key === targetHandle);
  return { targetHandle, portType: port?.type ?? null };
}

/** The node kind that shows a model's results. */
export function kindForOutputType(outputType: OutputType | undefined): NodeKind {
  switch (outputType) {
    case "video":
      return "VideoNode";
    case "text":
      return "TextNode";
    case "audio":
      return "AudioNode";
    default:
      return "ImageNode";
  }
}
