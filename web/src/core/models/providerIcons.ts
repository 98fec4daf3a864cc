// Which maker's logo to show beside a model: the first rule whose text occurs in the model id.
import { modelIdOf } from "./modelRef";
import type { ModelRef } from "./types";

export interface ProviderIconRule {
  text: string;
  file: string;
  /** Drawn white; the others keep their colours. */
  mono: boolean;
}

const rule = (text: string, file: string, mono: boolean): ProviderIconRule => ({ text, file, mono });

/** Tried in order; the order matters ("kling" before "fal-ai", "grok" before "xai"). */
export const ProviderIcons: readonly ProviderIconRule[] = [
  rule("flux", "flux.svg", true),
  rule("openai", "openai.svg", true),
  rule("gpt", "openai.svg", true),
  rule("dall-e", "openai.svg", true),
  rule("sora", "openai.svg", true),
  rule("claude", "anthropic.svg", true),
  rule("anthropic", "anthropic.svg", true),
  rule("grok", "grok.svg", true),
  rule("xai", "xai.svg", true),
  rule("ideogram", "ideogram.svg", true),
  rule("moonshot", "moonshot.svg", true),
  rule("topaz", "topazlabs.svg", true),
  rule("zai", "zai.svg", true),
  rule("nano-banana", "gemini-color.svg", false),
  rule("gemini", "gemini-color.svg", false),
  rule("google", "google-color.svg", false),
  rule("imagen", "google-color.svg", false),
  rule("hunyuan", "hunyuan-color.svg", false),
  rule("elevenlabs", "elevenlabs.svg", true),
  rule("veo", "deepmind-color.svg", false),
  rule("kling", "kling-color.svg", false),
  rule("bytedance", "bytedance-color.svg", false),
  rule("qwen", "qwen-color.svg", false),
  rule("vidu", "vidu-color.svg", false),
  rule("deepseek", "deepseek-color.svg", false),
  rule("luma", "luma-color.svg", false),
  rule("llama", "meta-color.svg", false),
  rule("meta", "meta-color.svg", false),
  rule("minimax", "minimax-color.svg", false),
  rule("mistral", "mistral-color.svg", false),
  rule("stability", "stability-color.svg", false),
  rule("stable-diffusion", "stability-color.svg", false),
  rule("sdxl", "stability-color.svg", false),
  rule("fal-ai", "fal-color.svg", false),
];

export const PROVIDER_ICON_BASE = "/models-icons/";

export function providerIcon(ref: ModelRef): { url: string; mono: boolean } | undefined {
  const id = modelIdOf(ref).toLowerCase();
  const match = ProviderIcons.find((r) => id.includes(r.text));
  return match ? { url: PROVIDER_ICON_BASE + match.file, mono: match.mono } : undefined;
}
