// The canvas's node views by kind. An unknown kind gets React Flow's fallback type "default",
// which draws the unsupported box.
import type { ComponentType } from "react";
import type { NodeProps } from "@xyflow/react";
import type { WorkflowNode } from "../../core/graph";
import { ImageNode } from "./image/ImageNode";
import { guardedNodeView, hasDrawableModel, UnsupportedNode } from "./UnsupportedNode";
import { VideoNode } from "./video/VideoNode";

type NodeView = ComponentType<NodeProps<WorkflowNode>>;

export const NodeTypeTable: Record<string, NodeView> = {
  ImageNode: guardedNodeView(ImageNode, hasDrawableModel),
  VideoNode: guardedNodeView(VideoNode, hasDrawableModel),
  default: UnsupportedNode as NodeView,
};
