// The node views handed to the canvas, by kind: the nodes feature's table, with a plain view for
// kinds that have no view of their own in this build.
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
