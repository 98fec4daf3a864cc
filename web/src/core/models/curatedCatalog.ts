// The models the node menus offer without any import, all on fal.ai. Four ordered lists; the
// first entry of each is the default model of its node kind. Values keep their exact types:
// services reject "5" where they expect 5 and the reverse.
import type { ModelConfig, OutputType, ParameterSpec, PortSpec, SizeSpec } from "./types";

const fal = (id: string) => ({ provider: "fal" as const, id });
const labelled = (values: string[]) => values.map((value) => ({ value, label: value }));

// ---- Parameters ----------------------------------------------------------------------------

const klingDuration: ParameterSpec = {
  key: "duration",
  label: "Duration",
  type: "enum",
  options: Array.from({ length: 13 }, (_, i) => ({ value: String(i + 3), label: `${i + 3}s` })),
  defaultValue: "5",
};
const veoDuration: ParameterSpec = {
  key: "duration",
  label: "Duration",
  type: "enum",
  options: labelled(["4s", "6s", "8s"]),
  defaultValue: "8s",
};
const soraDuration: ParameterSpec = {
  key: "duration",
  label: "Duration",
  type: "enum",
  options: [
    { value: 4, label: "4s" },
    { value: 8, label: "8s" },
    { value: 12, label: "12s" },
  ],
  defaultValue: 4,
};
const threeRatios: ParameterSpec = {
  key: "aspect_ratio",
  label: "Aspect Ratio",
  type: "enum",
  options: labelled(["16:9", "9:16", "1:1"]),
  defaultValue: "16:9",
};
const twoRatios: ParameterSpec = {
  key: "aspect_ratio",
  label: "Aspect Ratio",
  type: "enum",
  options: labelled(["16:9", "9:16"]),
  defaultValue: "16:9",
};
const threeResolutions: ParameterSpec = {
  key: "resolution",
  label: "Resolution",
  type: "enum",
  options: [
    { value: "720p", label: "720p" },
    { value: "1080p", label: "1080p" },
    { value: "4k", label: "4K" },
  ],
  defaultValue: "720p",
};
const twoResolutions: ParameterSpec = {
  key: "resolution",
  label: "Resolution",
  type: "enum",
  options: labelled(["720p", "1080p"]),
  defaultValue: "1080p",
};
const generateAudio = (defaultValue: boolean): ParameterSpec => ({
  key: "generate_audio",
  label: "Generate Audio",
  type: "boolean",
  defaultValue,
});
const autoFix: ParameterSpec = { key: "auto_fix", label: "Auto Fix Prompt", type: "boolean", defaultValue: true };
const temperature: ParameterSpec = {
  key: "temperature",
  label: "Temperature",
  type: "number",
  min: 0,
  max: 2,
  step: 0.1,
  defaultValue: 0.7,
};
const maxTokens: ParameterSpec = {
  key: "max_tokens",
  label: "Max Tokens",
  type: "number",
  min: 1,
  max: 8192,
  step: 1,
  defaultValue: 1024,
};
const voice: ParameterSpec = { key: "voice", label: "Voice", type: "text", defaultValue: "Rachel" };
const forceInstrumental: ParameterSpec = {
  key: "force_instrumental",
  label: "Instrumental Only",
  type: "boolean",
  defaultValue: false,
};
const number = (key: string, label: string, min: number, max: number, step: number, defaultValue?: number) => {
  const spec: ParameterSpec = { key, label, type: "number", min, max, step };
  if (defaultValue !== undefined) spec.defaultValue = defaultValue;
  return spec;
};
const dialogueStability = number("stability", "Stability", 0, 1, 0.5, 0.5);
const ttsStability = number("stability", "Stability", 0, 1, 0.05, 0.5);
const durationSeconds = number("duration_seconds", "Duration (s)", 0.5, 22, 0.5);
const promptInfluence = number("prompt_influence", "Prompt Influence", 0, 1, 0.05, 0.3);
const speed = number("speed", "Speed", 0.7, 1.2, 0.05, 1);
const similarityBoost = number("similarity_boost", "Similarity Boost", 0, 1, 0.05, 0.75);

// ---- Ports ---------------------------------------------------------------------------------

const port = (key: string, label: string, type: PortSpec["type"], array = false): PortSpec =>
  array ? { key, label, type, array: true } : { key, label, type };
const promptPort = port("prompt", "Prompt", "text");

// ---- Entries -------------------------------------------------------------------------------

function image(id: string, label: string, modelId: string, editEndpoint: string, imageKey: "image_urls" | "image_url") {
  return {
    id,
    label,
    model: fal(modelId),
    outputType: "image" as OutputType,
    promptKey: "prompt",
    ports: [promptPort, port(imageKey, "Images", "image", imageKey === "image_urls")],
    parameters: [],
    editEndpoint,
  } satisfies ModelConfig;
}

function video(
  id: string,
  label: string,
  modelId: string,
  editEndpoint: string,
  videoEndpoint: string | undefined,
  parameters: ParameterSpec[],
): ModelConfig {
  const ports = [promptPort, port("image_url", "Image", "image")];
  if (videoEndpoint) ports.push(port("video_url", "Video", "video"));
  const config: ModelConfig = {
    id,
    label,
    model: fal(modelId),
    outputType: "video",
    promptKey: "prompt",
    ports,
    parameters,
    editEndpoint,
    previewAspectRatioKey: "aspect_ratio",
  };
  if (videoEndpoint) config.videoEndpoint = videoEndpoint;
  return config;
}

const textSize: SizeSpec = { label: "Size", options: [{ value: "auto", label: "Auto", group: "AUTO", patch: {} }] };
const ROUTER = {
  vision: "openrouter/router/vision",
  video: "openrouter/router/video",
  audio: "openrouter/router/audio",
};

function text(id: string, label: string, modelId: string, media: ("image" | "video" | "audio")[]): ModelConfig {
  const config: ModelConfig = {
    id,
    label,
    model: fal(modelId),
    outputType: "text",
    promptKey: "prompt",
    ports: [promptPort, port("system_prompt", "System Prompt", "text")],
    parameters: [temperature, maxTokens],
    routerModel: modelId,
    size: textSize,
  };
  if (media.includes("image")) {
    config.ports.push(port("image_url", "Image", "image"));
    config.visionEndpoint = ROUTER.vision;
  }
  if (media.includes("video")) {
    config.ports.push(port("video_url", "Video", "video"));
    config.videoEndpoint = ROUTER.video;
  }
  if (media.includes("audio")) {
    config.ports.push(port("audio_url", "Audio", "audio"));
    config.audioEndpoint = ROUTER.audio;
  }
  return config;
}

function audio(
  id: string,
  label: string,
  modelId: string,
  promptKey: string,
  ports: PortSpec[],
  parameters: ParameterSpec[] = [],
): ModelConfig {
  return { id, label, model: fal(modelId), outputType: "audio", promptKey, ports, parameters };
}

const klingSet = [klingDuration, threeRatios, generateAudio(false)];
const veoSet = [veoDuration, twoRatios, threeResolutions, generateAudio(true), autoFix];
const soraSet = [soraDuration, twoRatios];
const soraProSet = [soraDuration, twoRatios, twoResolutions];

export interface CuratedLists {
  image: ModelConfig[];
  video: ModelConfig[];
  text: ModelConfig[];
  audio: ModelConfig[];
}

export const CuratedCatalog: CuratedLists = {
  image: [
    image("nano-banana-pro", "Nano Banana Pro", "fal-ai/nano-banana-pro", "fal-ai/nano-banana-pro/edit", "image_urls"),
    image("gpt-image-1-5", "GPT Image 1.5", "fal-ai/gpt-image-1.5", "fal-ai/gpt-image-1.5/edit", "image_urls"),
    image("grok-imagine-image", "Grok Imagine Image", "xai/grok-imagine-image", "xai/grok-imagine-image/edit", "image_url"),
    image("nano-banana", "Nano Banana", "fal-ai/nano-banana", "fal-ai/nano-banana/edit", "image_urls"),
    image(
      "seedream-4-5",
      "Seedream 4.5",
      "fal-ai/bytedance/seedream/v4.5/text-to-image",
      "fal-ai/bytedance/seedream/v4.5/edit",
      "image_urls",
    ),
    image(
      "seedream-4",
      "Seedream 4",
      "fal-ai/bytedance/seedream/v4/text-to-image",
      "fal-ai/bytedance/seedream/v4/edit",
      "image_urls",
    ),
  ],
  video: [
    video(
      "kling-3.0-standard",
      "Kling 3.0 Standard",
      "fal-ai/kling-video/o3/standard/text-to-video",
      "fal-ai/kling-video/o3/standard/image-to-video",
      "fal-ai/kling-video/o3/standard/video-to-video/edit",
      klingSet,
    ),
    video(
      "kling-3.0-pro",
      "Kling 3.0 Pro",
      "fal-ai/kling-video/o3/pro/text-to-video",
      "fal-ai/kling-video/o3/pro/image-to-video",
      "fal-ai/kling-video/o3/pro/video-to-video/edit",
      klingSet,
    ),
    video("veo-3.1-fast", "Veo 3.1 Fast", "fal-ai/veo3.1/fast", "fal-ai/veo3.1/fast/image-to-video", "fal-ai/veo3.1/fast/extend-video", veoSet),
    video("veo-3.1", "Veo 3.1", "fal-ai/veo3.1", "fal-ai/veo3.1/image-to-video", "fal-ai/veo3.1/extend-video", veoSet),
    video("sora-2", "Sora 2", "fal-ai/sora-2/text-to-video", "fal-ai/sora-2/image-to-video", undefined, soraSet),
    video("sora-2-pro", "Sora 2 Pro", "fal-ai/sora-2/text-to-video/pro", "fal-ai/sora-2/image-to-video/pro", undefined, soraProSet),
  ],
  text: [
    text("gemini-3-pro", "Gemini 3 Pro", "google/gemini-3-pro-preview", ["image", "video", "audio"]),
    text("gemini-3-flash", "Gemini 3 Flash", "google/gemini-3-flash-preview", ["image", "video", "audio"]),
    text("gemini-2.5-pro", "Gemini 2.5 Pro", "google/gemini-2.5-pro", ["image", "video", "audio"]),
    text("gpt-5.2", "GPT 5.2", "openai/gpt-5.2", ["image"]),
    text("gpt-5-mini", "GPT 5 Mini", "openai/gpt-5-mini", []),
    text("gpt-5-nano", "GPT 5 Nano", "openai/gpt-5-nano", []),
    text("claude-opus-4.6", "Claude Opus 4.6", "anthropic/claude-opus-4.6", ["image"]),
    text("claude-sonnet-4.5", "Claude Sonnet 4.5", "anthropic/claude-sonnet-4.5", ["image"]),
    text("claude-haiku-4.5", "Claude Haiku 4.5", "anthropic/claude-haiku-4.5", ["image"]),
  ],
  audio: [
    audio("minimax-speech-2.8-hd", "MiniMax Speech 2.8 HD", "fal-ai/minimax/speech-2.8-hd", "prompt", [port("prompt", "Text", "text")]),
    audio("minimax-speech-2.8-turbo", "MiniMax Speech 2.8 Turbo", "fal-ai/minimax/speech-2.8-turbo", "prompt", [
      port("prompt", "Text", "text"),
    ]),
    audio("minimax-music-v2", "MiniMax Music v2", "fal-ai/minimax-music/v2", "prompt", [
      port("prompt", "Style Description", "text"),
      port("lyrics_prompt", "Lyrics", "text"),
    ]),
    audio("minimax-voice-design", "MiniMax Voice Design", "fal-ai/minimax/voice-design", "prompt", [port("prompt", "Text", "text")]),
    audio("minimax-voice-clone", "MiniMax Voice Clone", "fal-ai/minimax/voice-clone", "prompt", [
      port("prompt", "Text", "text"),
      port("audio_url", "Voice Sample", "audio"),
    ]),
    audio(
      "elevenlabs-voice-changer",
      "ElevenLabs Voice Changer",
      "fal-ai/elevenlabs/voice-changer",
      "prompt",
      [port("audio_url", "Audio", "audio")],
      [voice],
    ),
    audio("elevenlabs-music", "ElevenLabs Music", "fal-ai/elevenlabs/music", "prompt", [port("prompt", "Description", "text")], [
      forceInstrumental,
    ]),
    audio(
      "elevenlabs-dialogue-v3",
      "ElevenLabs Dialogue v3",
      "fal-ai/elevenlabs/text-to-dialogue/eleven-v3",
      "prompt",
      [port("prompt", "Dialogue Script", "text")],
      [dialogueStability],
    ),
    audio(
      "elevenlabs-sfx-v2",
      "ElevenLabs Sound Effects v2",
      "fal-ai/elevenlabs/sound-effects/v2",
      "text",
      [port("text", "Description", "text")],
      [durationSeconds, promptInfluence],
    ),
    audio(
      "elevenlabs-tts-v3",
      "ElevenLabs TTS v3",
      "fal-ai/elevenlabs/tts/eleven-v3",
      "text",
      [port("text", "Text", "text")],
      [voice, speed, ttsStability, similarityBoost],
    ),
    audio("elevenlabs-audio-isolation", "ElevenLabs Audio Isolation", "fal-ai/elevenlabs/audio-isolation", "prompt", [
      port("audio_url", "Audio", "audio"),
    ]),
  ],
};

/** The whole catalogue as one list, in the order every search uses: image, video, text, audio. */
export const allCuratedModels: readonly ModelConfig[] = [
  ...CuratedCatalog.image,
  ...CuratedCatalog.video,
  ...CuratedCatalog.text,
  ...CuratedCatalog.audio,
];
