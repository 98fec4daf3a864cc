// The node views handed to the canvas, by kind: the nodes feature's views, and a plain view for a
// kind that has none of its own in this build.
import type { NodeTypes } from "@xyflow/react";
import { NodeTypeTable } from "../nodes";
import { FallbackNode } from "./FallbackNode";

export const canvasNodeTypes: NodeTypes = {
  ImageNode: FallbackNode,
  VideoNode: FallbackNode,
  TextNode: FallbackNode,
  AudioNode: FallbackNode,
  MediaUploadNode: FallbackNode,
  ...NodeTypeTable,
};
