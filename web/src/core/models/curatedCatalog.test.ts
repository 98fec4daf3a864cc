import { describe, expect, it } from "vitest";
import { CuratedCatalog, allCuratedModels } from "./curatedCatalog";
import { DefaultModels, ModelChoicesByKind } from "./defaultModels";
import { buildModelInput, resolveModelConfig } from "./modelConfig";
import {
  expectedAudio,
  expectedImage,
  expectedParams,
  expectedText,
  expectedVideo,
  type ExpectedModel,
} from "./curatedCatalog.fixture";

function toConfig(e: ExpectedModel, outputType: string) {
  const config: Record<string, unknown> = {
    id: e.id,
    label: e.label,
    model: { provider: "fal", id: e.modelId },
    outputType,
    promptKey: e.promptKey,
    ports: e.ports.map(([key, label, type, list]) => (list ? { key, label, type, array: true } : { key, label, type })),
    parameters: e.params.map((name) => {
      const spec = expectedParams[name];
      if (!spec) throw new Error(`fixture names unknown parameter ${name}`);
      return spec;
    }),
  };
  if (e.edit) config.editEndpoint = e.edit;
  if (e.video) config.videoEndpoint = e.video;
  if (e.router) config.routerModel = e.router;
  if (e.vision) config.visionEndpoint = e.vision;
  if (e.audio) config.audioEndpoint = e.audio;
  if (e.previewKey) config.previewAspectRatioKey = e.previewKey;
  if (e.textSize) config.size = { label: "Size", options: [{ value: "auto", label: "Auto", group: "AUTO", patch: {} }] };
  return config;
}

describe("curated catalogue", () => {
  it.each([
    ["image", expectedImage],
    ["video", expectedVideo],
    ["text", expectedText],
    ["audio", expectedAudio],
  ] as const)("the %s list matches the transcribed table entry for entry", (kind, expected) => {
    expect(CuratedCatalog[kind]).toStrictEqual(expected.map((e) => toConfig(e, kind)));
  });

  it("holds 32 models with unique ids and endpoints", () => {
    expect(allCuratedModels).toHaveLength(32);
    expect(new Set(allCuratedModels.map((m) => m.id)).size).toBe(32);
    expect(new Set(allCuratedModels.map((m) => (m.model as { id: string }).id)).size).toBe(32);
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
