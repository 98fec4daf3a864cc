// The canvas's node views by kind. An unknown kind gets React Flow's fallback type "default",
// which draws the unsupported box.
import type { ComponentType } from "react";
import type { NodeProps } from "@xyflow/react";
import type { GenerationNodeKind, WorkflowNode } from "../../core/graph";
import { drawableGenerationData } from "./drawableData";
import { ImageNode } from "./image/ImageNode";
import { guardedNodeView, hasDrawableModel, UnsupportedNode } from "./UnsupportedNode";
import { VideoNode } from "./video/VideoNode";

type NodeView = ComponentType<NodeProps<WorkflowNode>>;

const repairAs = (kind: GenerationNodeKind) => (data: WorkflowNode["data"]) => drawableGenerationData(kind, data);

export const NodeTypeTable: Record<string, NodeView> = {
  ImageNode: guardedNodeView(ImageNode, hasDrawableModel, repairAs("ImageNode")),
  VideoNode: guardedNodeView(VideoNode, hasDrawableModel, repairAs("VideoNode")),
  default: UnsupportedNode as NodeView,
};
