// What is wired into a node: the latest output of each source, keyed by the port it lands on,
// and the previews of wired media. Pure: the caller hands in the nodes and edges.
import { edgesInto, itemsById, nodeOutputValue, type NodeData, type WorkflowEdge, type WorkflowNode } from "../../core/graph";
import type { PortSpec } from "../../core/models";
import { toDisplayUrl } from "../media";

export interface UpstreamInput {
  url: string;
}

export type ReferenceMediaType = "image" | "video" | "text" | "audio" | "unknown";

export interface ReferencePreview {
  portKey: string;
  url: string;
  previewSrc: string;
  edgeId: string;
  sourceTitle: string;
  mediaType: ReferenceMediaType;
}

export interface UpstreamInputs {
  /** Port key to wired values, keys and values in edge order. */
  byPort: Map<string, UpstreamInput[]>;
  previews: ReferencePreview[];
}

const PORT_PREFIX = "port:";

const related = (a: string, b: string) => a.startsWith(b) || b.startsWith(a);

/** The port an edge's handle key lands on; the key itself when no port fits. */
export function portKeyForHandle(key: string, ports: readonly PortSpec[] | undefined): string {
  if (!ports) return key;
  const exact = ports.find((p) => p.key === key);
  if (exact) return exact.key;
  const near = ports.find((p) => related(p.key, key));
  if (near) return near.key;
  const media = ports.filter((p) => p.type !== "text");
  return media.length === 1 ? media[0]!.key : key;
}

function previewMediaType(data: NodeData): ReferenceMediaType {
  switch (data.kind) {
    case "ImageNode":
      return "image";
    case "VideoNode":
      return "video";
    case "MediaUploadNode":
      return data.outputType;
    default:
      return "unknown";
  }
}

export function collectUpstreamInputs(
  nodeId: string,
  ports: readonly PortSpec[] | undefined,
  nodes: readonly WorkflowNode[],
  edges: readonly WorkflowEdge[],
): UpstreamInputs {
  // The shared indexes of the lists: each node view on the canvas asks this as it mounts, and a
  // map of every node per view was most of a large workflow's cost here.
  const byId = itemsById(nodes);
  const byPort = new Map<string, UpstreamInput[]>();
  const previews: ReferencePreview[] = [];
  for (const edge of edgesInto(edges, nodeId)) {
    const source = byId.get(edge.source)?.data;
    if (!source) continue;
    const url = nodeOutputValue(source);
    if (!url) continue;
    const handle = edge.targetHandle ?? "";
    const rawKey = handle.startsWith(PORT_PREFIX) ? handle.slice(PORT_PREFIX.length) : handle;
    const portKey = portKeyForHandle(rawKey, ports);
    const list = byPort.get(portKey);
    if (list) list.push({ url });
    else byPort.set(portKey, [{ url }]);
    if (source.kind !== "TextNode") {
      previews.push({
        portKey,
        url,
        previewSrc: toDisplayUrl(url),
        edgeId: edge.id,
        sourceTitle: typeof source.title === "string" && source.title ? source.title : "Reference",
        mediaType: previewMediaType(source),
      });
    }
  }
  return { byPort, previews };
}

/** The wired prompt when there is one, else the node's own. */
export function effectivePrompt(inputs: Record<string, unknown> | undefined, byPort: UpstreamInputs["byPort"]): string {
  const wired = byPort.get("prompt")?.[0];
  if (wired) return wired.url;
  const own = inputs?.prompt;
  return typeof own === "string" ? own : own === undefined || own === null ? "" : String(own);
}
