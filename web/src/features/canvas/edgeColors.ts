// How an edge is coloured: by the type of the port it feeds, else by the kind of its source.
import type { NodeData } from "../../core/graph";
import type { PortType } from "../../core/models";

export const NEUTRAL_COLOR = "#52525b";

export const PortColors: Partial<Record<PortType, string>> = {
  text: "#3b82f6",
  image: "#8b5cf6",
  images: "#8b5cf6",
  video: "#10b981",
  audio: "#f97316",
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
