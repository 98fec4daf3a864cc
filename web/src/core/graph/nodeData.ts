// What a node of each kind starts with.
import { DefaultModels } from "../models/defaultModels";
import type { NodeData, NodeKind } from "./types";

const TITLES: Record<NodeKind, string> = {
  ImageNode: "Image",
  VideoNode: "Video",
  TextNode: "Text",
  AudioNode: "Audio",
  MediaUploadNode: "Media Upload",
};

export function initialNodeData(kind: NodeKind): NodeData {
  const common = { title: TITLES[kind], runState: "idle" as const, progress: 0, errorMessage: null };
  const generation = () => ({ inputs: { prompt: "" }, lastSavedPath: null });
  switch (kind) {
    case "ImageNode":
      return { kind, ...common, outputType: "image", model: { ...DefaultModels.ImageNode }, ...generation(), lastOutputUrl: null };
    case "VideoNode":
      return {
        kind,
        ...common,
        outputType: "video",
        model: { ...DefaultModels.VideoNode },
        ...generation(),
        lastOutputUrl: null,
        fileName: "",
        mimeType: "",
        sourcePath: "",
      };
    case "TextNode":
      return { kind, ...common, outputType: "text", model: { ...DefaultModels.TextNode }, ...generation(), text: "" };
    case "AudioNode":
      return { kind, ...common, outputType: "audio", model: { ...DefaultModels.AudioNode }, ...generation(), lastOutputUrl: null };
    case "MediaUploadNode":
      return { kind, ...common, outputType: "image", fileName: "", mimeType: "", mediaUrl: null, replicateUrl: null };
  }
}
