// The colour of each node kind on the canvas: its edges, its square on the minimap and its entry
// in the add-node menu all take it from here.
import type { NodeKind } from "../../core/graph";

export const KIND_COLORS: Readonly<Record<Exclude<NodeKind, "MediaUploadNode">, string>> = {
  ImageNode: "#8b5cf6", // violet
  VideoNode: "#10b981", // emerald
  TextNode: "#3b82f6", // blue
  AudioNode: "#f97316", // orange
};

/** Media Upload entries of menus (amber); the minimap and edges draw that kind by its media. */
export const UPLOAD_COLOR = "#f59e0b";

/** Where no kind's colour applies. */
export const NEUTRAL_COLOR = "#52525b";

export const kindColor = (kind: string | undefined): string =>
  (Object.prototype.hasOwnProperty.call(KIND_COLORS, kind ?? "") ? KIND_COLORS[kind as keyof typeof KIND_COLORS] : undefined) ?? NEUTRAL_COLOR;
