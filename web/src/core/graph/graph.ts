// Pure graph rules shared by the node kinds, the canvas and runs: what a node offers on its
// output, which port takes what, and the repair of edges saved by earlier versions.
import { resolveModelConfig } from "../models/modelConfig";
import type { ModelRef, PortSpec, PortType } from "../models/types";
import type { NodeData, WorkflowEdge, WorkflowNode } from "./types";

const nonEmpty = (value: string | null | undefined) => (value ? value : undefined);

/** The value a node feeds into the edges leaving it; none for an empty text. */
export function nodeOutputValue(data: NodeData): string | undefined {
  switch (data.kind) {
    case "ImageNode":
    case "AudioNode":
      return nonEmpty(data.lastOutputUrl);
    case "VideoNode":
      return nonEmpty(data.lastOutputUrl) ?? nonEmpty(data.sourcePath);
    case "TextNode":
      return nonEmpty(data.text);
    case "MediaUploadNode":
      return nonEmpty(data.replicateUrl) ?? nonEmpty(data.mediaUrl);
    default:
      return undefined;
  }
}

export function nodeOutputType(data: NodeData): PortType {
  switch (data.kind) {
    case "ImageNode":
      return "image";
    case "VideoNode":
      return "video";
    case "TextNode":
      return "text";
    case "AudioNode":
      return "audio";
    case "MediaUploadNode":
      return data.outputType;
    default:
      return "media";
  }
}

export function isPortCompatible(source: PortType, target: PortType): boolean {
  if (source === "media" || target === "media") return true;
  if (source === "image") return target === "image" || target === "images";
  if (source === "video" || source === "text" || source === "audio") return source === target;
  return false;
}

export function firstCompatiblePort(source: PortType, ports: readonly PortSpec[]): string | undefined {
  const port = ports.find((p) => isPortCompatible(source, p.type));
  return port ? `port:${port.key}` : undefined;
}

const EXACT_PORT_TYPES: [readonly string[], PortType][] = [
  [["prompt", "negative_prompt", "system_prompt", "system_instruction", "instruction", "instructions", "text"], "text"],
  [["images", "input_images", "image_input"], "images"],
  [["image", "input_reference", "start_image", "last_frame_image", "start_frame"], "image"],
  [["video", "input_video"], "video"],
  [["audio", "input_audio"], "audio"],
];
const CONTAINED_PORT_TYPES: [readonly string[], PortType][] = [
  [["prompt", "text"], "text"],
  [["image"], "image"],
  [["video"], "video"],
  [["audio"], "audio"],
];

/** Case-sensitive on purpose: "Prompt" is not a known key. */
export function guessPortType(key: string): PortType | undefined {
  for (const [keys, type] of EXACT_PORT_TYPES) if (keys.includes(key)) return type;
  for (const [parts, type] of CONTAINED_PORT_TYPES) if (parts.some((part) => key.includes(part))) return type;
  return undefined;
}

function modelOf(data: NodeData | undefined): ModelRef | undefined {
  return data && "model" in data ? data.model : undefined;
}

export function portTypeForHandle(data: NodeData, handle: string | null | undefined): PortType | undefined {
  if (!handle || !handle.startsWith("port:") || handle === "port:") return undefined;
  const key = handle.slice("port:".length);
  const model = modelOf(data);
  const port = model ? resolveModelConfig(model)?.ports.find((p) => p.key === key) : undefined;
  return port ? port.type : guessPortType(key);
}

/** Repairs saved edges: handles missing or named "refs", the old single image port, missing port types. */
export function migrateEdges(edges: readonly WorkflowEdge[], nodes: readonly WorkflowNode[]): WorkflowEdge[] {
  const byId = new Map(nodes.map((n) => [n.id, n]));
  return edges.map((original) => {
    const edge: WorkflowEdge = { ...original };
    const target = byId.get(edge.target)?.data;
    const model = modelOf(target);
    // The model's ports only where a handle is to be moved: most edges need none, and looking
    // them up for each edge of a large workflow slowed its opening.
    const ports = () => (model ? (resolveModelConfig(model)?.ports ?? []) : []);

    if ((!edge.targetHandle || edge.targetHandle === "refs") && model) {
      const first = ports()[0];
      if (first) edge.targetHandle = `port:${first.key}`;
    }
    if (edge.targetHandle === "port:image_url" && target?.kind === "ImageNode" && model) {
      const imagePort = ports().find((p) => p.type === "image");
      if (imagePort && imagePort.key !== "image_url") edge.targetHandle = `port:${imagePort.key}`;
    }
    if (!edge.data?.portType && edge.targetHandle && target) {
      const portType = portTypeForHandle(target, edge.targetHandle);
      if (portType) edge.data = { ...edge.data, portType };
    }
    return edge;
  });
}
