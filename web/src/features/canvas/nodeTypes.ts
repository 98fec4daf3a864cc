// The node views handed to the canvas, by kind.
import type { NodeTypes } from "@xyflow/react";
import { FallbackNode } from "./FallbackNode";

export const canvasNodeTypes: NodeTypes = {
  ImageNode: FallbackNode,
  VideoNode: FallbackNode,
  TextNode: FallbackNode,
  AudioNode: FallbackNode,
  MediaUploadNode: FallbackNode,
};
