// The node views handed to the canvas, by kind.
import type { NodeTypes } from "@xyflow/react";
import { NodeTypeTable } from "../nodes";

export const canvasNodeTypes: NodeTypes = NodeTypeTable;
