// The model a new generation node starts with, and the per-kind model menus.
import { CuratedCatalog } from "./curatedCatalog";
import { toModelChoice } from "./modelConfig";
import type { ModelChoice, ProviderModelRef } from "./types";

export type GenerationNodeKind = "ImageNode" | "VideoNode" | "TextNode" | "AudioNode";

export const DefaultModels: Readonly<Record<GenerationNodeKind, ProviderModelRef>> = {
  ImageNode: { provider: "fal", id: "fal-ai/nano-banana-pro" },
  VideoNode: { provider: "fal", id: "fal-ai/kling-video/o3/standard/text-to-video" },
  TextNode: { provider: "fal", id: "google/gemini-3-pro-preview" },
  AudioNode: { provider: "fal", id: "fal-ai/minimax/speech-2.8-hd" },
};

export const ImageModelChoices: readonly ModelChoice[] = CuratedCatalog.image.map(toModelChoice);
export const VideoModelChoices: readonly ModelChoice[] = CuratedCatalog.video.map(toModelChoice);
export const TextModelChoices: readonly ModelChoice[] = CuratedCatalog.text.map(toModelChoice);
export const AudioModelChoices: readonly ModelChoice[] = CuratedCatalog.audio.map(toModelChoice);

export const ModelChoicesByKind: Readonly<Record<GenerationNodeKind, readonly ModelChoice[]>> = {
  ImageNode: ImageModelChoices,
  VideoNode: VideoModelChoices,
  TextNode: TextModelChoices,
  AudioNode: AudioModelChoices,
};
