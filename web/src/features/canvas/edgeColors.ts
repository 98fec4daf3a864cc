// How an edge is coloured: by the type of the port it feeds, else by the kind of its source.
import type { NodeData } from "../../core/graph";
import type { PortType } from "../../core/models";
import { KIND_COLORS, NEUTRAL_COLOR } from "./kindColors";

export { NEUTRAL_COLOR };

/** A port takes the colour of the kind that makes its type. */
export const PortColors: Partial<Record<PortType, string>> = {
  text: KIND_COLORS.TextNode,
  image: KIND_COLORS.ImageNode,
  images: KIND_COLORS.ImageNode,
  video: KIND_COLORS.VideoNode,
  audio: KIND_COLORS.AudioNode,
};

export function sourceKindColor(data: NodeData | undefined): string {
  switch (data?.kind) {
    case "TextNode":
      return PortColors.text!;
    case "ImageNode":
      return PortColors.image!;
    case "VideoNode":
      return PortColors.video!;
    case "AudioNode":
      return PortColors.audio!;
    case "MediaUploadNode":
      return PortColors[data.outputType] ?? PortColors.image!;
    default:
      return NEUTRAL_COLOR;
  }
}

export function edgeColor(portType: PortType | null | undefined, source: NodeData | undefined): string {
  return (portType ? PortColors[portType] : undefined) ?? sourceKindColor(source);
}
