// The canvas's node views by kind. An unknown kind gets React Flow's fallback type "default",
// which draws the unsupported box.
import { memo, type ComponentType } from "react";
import type { NodeProps } from "@xyflow/react";
import type { GenerationNodeKind, WorkflowNode } from "../../core/graph";
import { AudioNode } from "./audio/AudioNode";
import { drawableGenerationData } from "./drawableData";
import { ImageNode } from "./image/ImageNode";
import { drawableUploadData } from "./mediaUpload/drawableUploadData";
import { MediaUploadNode } from "./mediaUpload/MediaUploadNode";
import { TextNode } from "./text/TextNode";
import { guardedNodeView, hasDrawableModel, sameDrawnProps, UnsupportedNode } from "./UnsupportedNode";
import { VideoNode } from "./video/VideoNode";

type NodeView = ComponentType<NodeProps<WorkflowNode>>;

const repairAs = (kind: GenerationNodeKind) => (data: WorkflowNode["data"]) => drawableGenerationData(kind, data);

export const NodeTypeTable: Record<string, NodeView> = {
  ImageNode: guardedNodeView(ImageNode, hasDrawableModel, repairAs("ImageNode")),
  VideoNode: guardedNodeView(VideoNode, hasDrawableModel, repairAs("VideoNode")),
  TextNode: guardedNodeView(TextNode as NodeView, hasDrawableModel, repairAs("TextNode")),
  AudioNode: guardedNodeView(AudioNode as NodeView, hasDrawableModel, repairAs("AudioNode")),
  MediaUploadNode: guardedNodeView(MediaUploadNode as NodeView, () => true, drawableUploadData),
  default: memo(UnsupportedNode as NodeView, sameDrawnProps),
};
