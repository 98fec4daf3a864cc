// An independent transcription of the curated models, written from the product tables by hand
// (not derived from the catalogue module), so the test compares two separate readings.

type Port = [key: string, label: string, type: string, list?: "list"];
export interface ExpectedModel {
  id: string;
  label: string;
  modelId: string;
  promptKey: string;
  ports: Port[];
  params: string[];
  edit?: string;
  video?: string;
  router?: string;
  vision?: string;
  audio?: string;
  previewKey?: string;
  textSize?: true;
}

export const expectedParams: Record<string, unknown> = {
  "duration/kling": {
    key: "duration",
    label: "Duration",
    type: "enum",
    options: [3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15].map((n) => ({ value: `${n}`, label: `${n}s` })),
    defaultValue: "5",
  },
  "duration/veo": {
    key: "duration",
    label: "Duration",
    type: "enum",
    options: [
      { value: "4s", label: "4s" },
      { value: "6s", label: "6s" },
      { value: "8s", label: "8s" },
    ],
    defaultValue: "8s",
  },
  "duration/sora": {
    key: "duration",
    label: "Duration",
    type: "enum",
    options: [
      { value: 4, label: "4s" },
      { value: 8, label: "8s" },
      { value: 12, label: "12s" },
    ],
    defaultValue: 4,
  },
  "aspect_ratio/3": {
    key: "aspect_ratio",
    label: "Aspect Ratio",
    type: "enum",
    options: [
      { value: "16:9", label: "16:9" },
      { value: "9:16", label: "9:16" },
      { value: "1:1", label: "1:1" },
    ],
    defaultValue: "16:9",
  },
  "aspect_ratio/2": {
    key: "aspect_ratio",
    label: "Aspect Ratio",
    type: "enum",
    options: [
      { value: "16:9", label: "16:9" },
      { value: "9:16", label: "9:16" },
    ],
    defaultValue: "16:9",
  },
  "resolution/3": {
    key: "resolution",
    label: "Resolution",
    type: "enum",
    options: [
      { value: "720p", label: "720p" },
      { value: "1080p", label: "1080p" },
      { value: "4k", label: "4K" },
    ],
    defaultValue: "720p",
  },
  "resolution/2": {
    key: "resolution",
    label: "Resolution",
    type: "enum",
    options: [
      { value: "720p", label: "720p" },
      { value: "1080p", label: "1080p" },
    ],
    defaultValue: "1080p",
  },
  "generate_audio/off": { key: "generate_audio", label: "Generate Audio", type: "boolean", defaultValue: false },
  "generate_audio/on": { key: "generate_audio", label: "Generate Audio", type: "boolean", defaultValue: true },
  auto_fix: { key: "auto_fix", label: "Auto Fix Prompt", type: "boolean", defaultValue: true },
  temperature: { key: "temperature", label: "Temperature", type: "number", min: 0, max: 2, step: 0.1, defaultValue: 0.7 },
  max_tokens: { key: "max_tokens", label: "Max Tokens", type: "number", min: 1, max: 8192, step: 1, defaultValue: 1024 },
  voice: { key: "voice", label: "Voice", type: "text", defaultValue: "Rachel" },
  force_instrumental: { key: "force_instrumental", label: "Instrumental Only", type: "boolean", defaultValue: false },
  "stability/dialogue": { key: "stability", label: "Stability", type: "number", min: 0, max: 1, step: 0.5, defaultValue: 0.5 },
  "stability/tts": { key: "stability", label: "Stability", type: "number", min: 0, max: 1, step: 0.05, defaultValue: 0.5 },
  duration_seconds: { key: "duration_seconds", label: "Duration (s)", type: "number", min: 0.5, max: 22, step: 0.5 },
  prompt_influence: { key: "prompt_influence", label: "Prompt Influence", type: "number", min: 0, max: 1, step: 0.05, defaultValue: 0.3 },
  speed: { key: "speed", label: "Speed", type: "number", min: 0.7, max: 1.2, step: 0.05, defaultValue: 1 },
  similarity_boost: { key: "similarity_boost", label: "Similarity Boost", type: "number", min: 0, max: 1, step: 0.05, defaultValue: 0.75 },
};

const P: Port = ["prompt", "Prompt", "text"];
const imageModel = (id: string, label: string, modelId: string, edit: string, port: Port): ExpectedModel => ({
  id, label, modelId, promptKey: "prompt", ports: [P, port], params: [], edit,
});
const urls: Port = ["image_urls", "Images", "image", "list"];

export const expectedImage: ExpectedModel[] = [
  imageModel("nano-banana-pro", "Nano Banana Pro", "fal-ai/nano-banana-pro", "fal-ai/nano-banana-pro/edit", urls),
  imageModel("gpt-image-1-5", "GPT Image 1.5", "fal-ai/gpt-image-1.5", "fal-ai/gpt-image-1.5/edit", urls),
  imageModel("grok-imagine-image", "Grok Imagine Image", "xai/grok-imagine-image", "xai/grok-imagine-image/edit", ["image_url", "Images", "image"]),
  imageModel("nano-banana", "Nano Banana", "fal-ai/nano-banana", "fal-ai/nano-banana/edit", urls),
  imageModel("seedream-4-5", "Seedream 4.5", "fal-ai/bytedance/seedream/v4.5/text-to-image", "fal-ai/bytedance/seedream/v4.5/edit", urls),
  imageModel("seedream-4", "Seedream 4", "fal-ai/bytedance/seedream/v4/text-to-image", "fal-ai/bytedance/seedream/v4/edit", urls),
];

const IMG: Port = ["image_url", "Image", "image"];
const VID: Port = ["video_url", "Video", "video"];
const KLING = ["duration/kling", "aspect_ratio/3", "generate_audio/off"];
const VEO = ["duration/veo", "aspect_ratio/2", "resolution/3", "generate_audio/on", "auto_fix"];
export const expectedVideo: ExpectedModel[] = [
  { id: "kling-3.0-standard", label: "Kling 3.0 Standard", modelId: "fal-ai/kling-video/o3/standard/text-to-video", promptKey: "prompt",
    ports: [P, IMG, VID], params: KLING, edit: "fal-ai/kling-video/o3/standard/image-to-video",
    video: "fal-ai/kling-video/o3/standard/video-to-video/edit", previewKey: "aspect_ratio" },
  { id: "kling-3.0-pro", label: "Kling 3.0 Pro", modelId: "fal-ai/kling-video/o3/pro/text-to-video", promptKey: "prompt",
    ports: [P, IMG, VID], params: KLING, edit: "fal-ai/kling-video/o3/pro/image-to-video",
    video: "fal-ai/kling-video/o3/pro/video-to-video/edit", previewKey: "aspect_ratio" },
  { id: "veo-3.1-fast", label: "Veo 3.1 Fast", modelId: "fal-ai/veo3.1/fast", promptKey: "prompt", ports: [P, IMG, VID], params: VEO,
    edit: "fal-ai/veo3.1/fast/image-to-video", video: "fal-ai/veo3.1/fast/extend-video", previewKey: "aspect_ratio" },
  { id: "veo-3.1", label: "Veo 3.1", modelId: "fal-ai/veo3.1", promptKey: "prompt", ports: [P, IMG, VID], params: VEO,
    edit: "fal-ai/veo3.1/image-to-video", video: "fal-ai/veo3.1/extend-video", previewKey: "aspect_ratio" },
  { id: "sora-2", label: "Sora 2", modelId: "fal-ai/sora-2/text-to-video", promptKey: "prompt", ports: [P, IMG],
    params: ["duration/sora", "aspect_ratio/2"], edit: "fal-ai/sora-2/image-to-video", previewKey: "aspect_ratio" },
  { id: "sora-2-pro", label: "Sora 2 Pro", modelId: "fal-ai/sora-2/text-to-video/pro", promptKey: "prompt", ports: [P, IMG],
    params: ["duration/sora", "aspect_ratio/2", "resolution/2"], edit: "fal-ai/sora-2/image-to-video/pro", previewKey: "aspect_ratio" },
];

const SYS: Port = ["system_prompt", "System Prompt", "text"];
const AUD: Port = ["audio_url", "Audio", "audio"];
const textModel = (id: string, label: string, modelId: string, media: "all" | "image" | "none"): ExpectedModel => ({
  id, label, modelId, promptKey: "prompt", router: modelId, textSize: true, params: ["temperature", "max_tokens"],
  ports: media === "all" ? [P, SYS, IMG, VID, AUD] : media === "image" ? [P, SYS, IMG] : [P, SYS],
  ...(media !== "none" ? { vision: "openrouter/router/vision" } : {}),
  ...(media === "all" ? { video: "openrouter/router/video", audio: "openrouter/router/audio" } : {}),
});
export const expectedText: ExpectedModel[] = [
  textModel("gemini-3-pro", "Gemini 3 Pro", "google/gemini-3-pro-preview", "all"),
  textModel("gemini-3-flash", "Gemini 3 Flash", "google/gemini-3-flash-preview", "all"),
  textModel("gemini-2.5-pro", "Gemini 2.5 Pro", "google/gemini-2.5-pro", "all"),
  textModel("gpt-5.2", "GPT 5.2", "openai/gpt-5.2", "image"),
  textModel("gpt-5-mini", "GPT 5 Mini", "openai/gpt-5-mini", "none"),
  textModel("gpt-5-nano", "GPT 5 Nano", "openai/gpt-5-nano", "none"),
  textModel("claude-opus-4.6", "Claude Opus 4.6", "anthropic/claude-opus-4.6", "image"),
  textModel("claude-sonnet-4.5", "Claude Sonnet 4.5", "anthropic/claude-sonnet-4.5", "image"),
  textModel("claude-haiku-4.5", "Claude Haiku 4.5", "anthropic/claude-haiku-4.5", "image"),
];

const a = (id: string, label: string, modelId: string, promptKey: string, ports: Port[], params: string[] = []): ExpectedModel => ({
  id, label, modelId, promptKey, ports, params,
});
export const expectedAudio: ExpectedModel[] = [
  a("minimax-speech-2.8-hd", "MiniMax Speech 2.8 HD", "fal-ai/minimax/speech-2.8-hd", "prompt", [["prompt", "Text", "text"]]),
  a("minimax-speech-2.8-turbo", "MiniMax Speech 2.8 Turbo", "fal-ai/minimax/speech-2.8-turbo", "prompt", [["prompt", "Text", "text"]]),
  a("minimax-music-v2", "MiniMax Music v2", "fal-ai/minimax-music/v2", "prompt", [["prompt", "Style Description", "text"], ["lyrics_prompt", "Lyrics", "text"]]),
  a("minimax-voice-design", "MiniMax Voice Design", "fal-ai/minimax/voice-design", "prompt", [["prompt", "Text", "text"]]),
  a("minimax-voice-clone", "MiniMax Voice Clone", "fal-ai/minimax/voice-clone", "prompt", [["prompt", "Text", "text"], ["audio_url", "Voice Sample", "audio"]]),
  a("elevenlabs-voice-changer", "ElevenLabs Voice Changer", "fal-ai/elevenlabs/voice-changer", "prompt", [["audio_url", "Audio", "audio"]], ["voice"]),
  a("elevenlabs-music", "ElevenLabs Music", "fal-ai/elevenlabs/music", "prompt", [["prompt", "Description", "text"]], ["force_instrumental"]),
  a("elevenlabs-dialogue-v3", "ElevenLabs Dialogue v3", "fal-ai/elevenlabs/text-to-dialogue/eleven-v3", "prompt", [["prompt", "Dialogue Script", "text"]], ["stability/dialogue"]),
  a("elevenlabs-sfx-v2", "ElevenLabs Sound Effects v2", "fal-ai/elevenlabs/sound-effects/v2", "text", [["text", "Description", "text"]], ["duration_seconds", "prompt_influence"]),
  a("elevenlabs-tts-v3", "ElevenLabs TTS v3", "fal-ai/elevenlabs/tts/eleven-v3", "text", [["text", "Text", "text"]], ["voice", "speed", "stability/tts", "similarity_boost"]),
  a("elevenlabs-audio-isolation", "ElevenLabs Audio Isolation", "fal-ai/elevenlabs/audio-isolation", "prompt", [["audio_url", "Audio", "audio"]]),
];
