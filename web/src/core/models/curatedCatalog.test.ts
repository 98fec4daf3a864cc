import { describe, expect, it } from "vitest";
import { CuratedCatalog, allCuratedModels } from "./curatedCatalog";
import { DefaultModels, ModelChoicesByKind } from "./defaultModels";
import { buildModelInput, resolveModelConfig } from "./modelConfig";
import type { ModelConfig, ParameterSpec } from "./types";

const byModelId = (id: string) => allCuratedModels.find((m) => (m.model as { id: string }).id === id);
const keysOf = (items: { key: string }[]) => items.map((i) => i.key);
const hasPort = (m: ModelConfig, type: string) => m.ports.some((p) => p.type === type);

/** What is wrong with a parameter's own values, if anything. */
function parameterFault(p: ParameterSpec): string | undefined {
  const d = p.defaultValue;
  switch (p.type) {
    case "enum":
      if (!p.options?.length) return "an enum without options";
      if (d !== undefined && !p.options.some((o) => o.value === d)) return `default ${JSON.stringify(d)} is no option`;
      return undefined;
    case "number":
      if (p.min === undefined || p.max === undefined || p.step === undefined || p.min > p.max) return "a number without its range";
      if (d !== undefined && (typeof d !== "number" || d < p.min || d > p.max)) return `default ${String(d)} outside its range`;
      return undefined;
    case "boolean":
      return d === undefined || typeof d === "boolean" ? undefined : "a boolean whose default is not one";
    case "text":
      return d === undefined || typeof d === "string" ? undefined : "a text whose default is not one";
  }
}

describe("curated catalogue", () => {
  it("holds 32 fal.ai models with unique ids and endpoints, each in the list of its output", () => {
    expect(allCuratedModels).toHaveLength(32);
    expect(new Set(allCuratedModels.map((m) => m.id)).size).toBe(32);
    expect(new Set(allCuratedModels.map((m) => (m.model as { id: string }).id)).size).toBe(32);
    for (const [kind, list] of Object.entries(CuratedCatalog)) {
      for (const m of list) expect({ id: m.id, provider: (m.model as { provider?: string }).provider, outputType: m.outputType }).toEqual({ id: m.id, provider: "fal", outputType: kind });
    }
  });

  it.each(allCuratedModels.map((m) => [m.id, m] as const))("%s is consistent in itself", (_, m) => {
    expect(new Set(keysOf(m.ports)).size, "port keys repeat").toBe(m.ports.length);
    expect(new Set(keysOf(m.parameters)).size, "parameter keys repeat").toBe(m.parameters.length);
    expect(m.parameters.map((p) => [p.key, parameterFault(p)]).filter(([, fault]) => fault)).toEqual([]);
    // A special endpoint is only ever chosen when a medium of its kind is wired.
    if (m.editEndpoint) expect(m.ports.some((p) => p.type !== "text"), "edit endpoint without a media port").toBe(true);
    if (m.videoEndpoint) expect(hasPort(m, "video"), "video endpoint without a video port").toBe(true);
    if (m.visionEndpoint) expect(hasPort(m, "image"), "vision endpoint without an image port").toBe(true);
    if (m.audioEndpoint) expect(hasPort(m, "audio"), "audio endpoint without an audio port").toBe(true);
    if (m.routerModel) expect(m.routerModel).toBe((m.model as { id: string }).id);
    if (m.previewAspectRatioKey) expect(keysOf(m.parameters)).toContain(m.previewAspectRatioKey);
    const prompt = m.ports.find((p) => p.key === m.promptKey);
    if (prompt) expect(prompt.type).toBe("text");
  });

  it.each<[string, ModelConfig]>([
    [
      "a video model with both media endpoints",
      {
        id: "kling-3.0-standard",
        label: "Kling 3.0 Standard",
        model: { provider: "fal", id: "fal-ai/kling-video/o3/standard/text-to-video" },
        outputType: "video",
        promptKey: "prompt",
        ports: [
          { key: "prompt", label: "Prompt", type: "text" },
          { key: "image_url", label: "Image", type: "image" },
          { key: "video_url", label: "Video", type: "video" },
        ],
        parameters: [
          {
            key: "duration",
            label: "Duration",
            type: "enum",
            options: [3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15].map((n) => ({ value: `${n}`, label: `${n}s` })),
            defaultValue: "5",
          },
          {
            key: "aspect_ratio",
            label: "Aspect Ratio",
            type: "enum",
            options: ["16:9", "9:16", "1:1"].map((r) => ({ value: r, label: r })),
            defaultValue: "16:9",
          },
          { key: "generate_audio", label: "Generate Audio", type: "boolean", defaultValue: false },
        ],
        editEndpoint: "fal-ai/kling-video/o3/standard/image-to-video",
        videoEndpoint: "fal-ai/kling-video/o3/standard/video-to-video/edit",
        previewAspectRatioKey: "aspect_ratio",
      },
    ],
    [
      "a text model routed by media",
      {
        id: "gemini-3-pro",
        label: "Gemini 3 Pro",
        model: { provider: "fal", id: "google/gemini-3-pro-preview" },
        outputType: "text",
        promptKey: "prompt",
        ports: [
          { key: "prompt", label: "Prompt", type: "text" },
          { key: "system_prompt", label: "System Prompt", type: "text" },
          { key: "image_url", label: "Image", type: "image" },
          { key: "video_url", label: "Video", type: "video" },
          { key: "audio_url", label: "Audio", type: "audio" },
        ],
        parameters: [
          { key: "temperature", label: "Temperature", type: "number", min: 0, max: 2, step: 0.1, defaultValue: 0.7 },
          { key: "max_tokens", label: "Max Tokens", type: "number", min: 1, max: 8192, step: 1, defaultValue: 1024 },
        ],
        routerModel: "google/gemini-3-pro-preview",
        visionEndpoint: "openrouter/router/vision",
        videoEndpoint: "openrouter/router/video",
        audioEndpoint: "openrouter/router/audio",
        size: { label: "Size", options: [{ value: "auto", label: "Auto", group: "AUTO", patch: {} }] },
      },
    ],
    [
      "an audio model whose prompt goes under text",
      {
        id: "elevenlabs-sfx-v2",
        label: "ElevenLabs Sound Effects v2",
        model: { provider: "fal", id: "fal-ai/elevenlabs/sound-effects/v2" },
        outputType: "audio",
        promptKey: "text",
        ports: [{ key: "text", label: "Description", type: "text" }],
        parameters: [
          { key: "duration_seconds", label: "Duration (s)", type: "number", min: 0.5, max: 22, step: 0.5 },
          { key: "prompt_influence", label: "Prompt Influence", type: "number", min: 0, max: 1, step: 0.05, defaultValue: 0.3 },
        ],
      },
    ],
  ])("holds %s as the product lists it", (_, expected) => {
    expect(byModelId((expected.model as { id: string }).id)).toStrictEqual(expected);
  });

  it("keeps duration values in their exact types", () => {
    const duration = (id: string) =>
      resolveModelConfig({ provider: "fal", id })!.parameters.find((p) => p.key === "duration")!;
    expect(duration("fal-ai/kling-video/o3/standard/text-to-video").defaultValue).toBe("5");
    expect(duration("fal-ai/veo3.1").options!.map((o) => o.value)).toEqual(["4s", "6s", "8s"]);
    expect(duration("fal-ai/sora-2/text-to-video").options![0]!.value).toBe(4);
  });

  it("starts each node kind on the first entry of its list", () => {
    expect(DefaultModels).toEqual({
      ImageNode: { provider: "fal", id: "fal-ai/nano-banana-pro" },
      VideoNode: { provider: "fal", id: "fal-ai/kling-video/o3/standard/text-to-video" },
      TextNode: { provider: "fal", id: "google/gemini-3-pro-preview" },
      AudioNode: { provider: "fal", id: "fal-ai/minimax/speech-2.8-hd" },
    });
    expect(ModelChoicesByKind.ImageNode.map((c) => c.label)[0]).toBe("Nano Banana Pro");
    expect(ModelChoicesByKind.VideoNode[0]).toEqual({
      label: "Kling 3.0 Standard",
      model: DefaultModels.VideoNode,
      previewAspectRatioKey: "aspect_ratio",
    });
    expect(ModelChoicesByKind.TextNode[0]!.size?.options[0]?.value).toBe("auto");
    expect(Object.values(ModelChoicesByKind).map((l) => l.length)).toEqual([6, 6, 9, 11]);
  });

  it("puts the prompt under the model's own key", () => {
    const tts = resolveModelConfig({ provider: "fal", id: "fal-ai/elevenlabs/tts/eleven-v3" })!;
    expect(buildModelInput(tts, { speed: 1.1 }, "Hello")).toEqual({ speed: 1.1, text: "Hello" });
    expect(buildModelInput(tts, { text: "kept" }, "")).toEqual({ text: "kept" });
  });
});
