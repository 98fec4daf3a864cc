import { afterEach, describe, expect, it, vi } from "vitest";
import { DYNAMIC_CONFIG_STORAGE_KEY, DynamicConfigCache } from "./dynamicConfigCache";
import { applyInputPatch, foldPortKey, previewAspectRatio, resolveModelConfig, sizePatchKeys } from "./modelConfig";
import { findCuratedModel, modelCacheKey, parseModelSelectValue, toModelSelectValue, toReplicateOwnerRef } from "./modelRef";
import { providerIcon } from "./providerIcons";
import { CuratedCatalog } from "./curatedCatalog";
import type { ModelConfig } from "./types";

const nanoPro = { provider: "fal" as const, id: "fal-ai/nano-banana-pro" };

function imported(model: ModelConfig["model"], extra: Partial<ModelConfig> = {}): ModelConfig {
  return {
    id: "imported",
    label: "Imported",
    model,
    outputType: "image",
    promptKey: "prompt",
    ports: [
      { key: "prompt", label: "prompt", type: "text" },
      { key: "image_url", label: "image", type: "image", required: true },
      { key: "mask_url", label: "mask", type: "image" },
    ],
    parameters: [{ key: "seed", label: "Seed", type: "number" }],
    editEndpoint: "somewhere/else",
    ...extra,
  };
}

afterEach(() => vi.useRealTimers());

describe("resolveModelConfig", () => {
  it("joins an imported config with the curated ports and edit endpoint", () => {
    const cache = new Map([[modelCacheKey(nanoPro), imported(nanoPro)]]);
    const config = resolveModelConfig(nanoPro, cache)!;
    expect(config.ports.map((p) => p.key)).toEqual(["prompt", "image_urls", "mask_url"]);
    expect(config.editEndpoint).toBe("fal-ai/nano-banana-pro/edit");
    expect(config.parameters.map((p) => p.key)).toEqual(["seed"]);
    expect(config.label).toBe("Imported");
  });

  it("drops the imported edit endpoint when the curated entry has none", () => {
    const sfx = { provider: "fal" as const, id: "fal-ai/elevenlabs/sound-effects/v2" };
    const config = resolveModelConfig(sfx, new Map([[modelCacheKey(sfx), imported(sfx)]]))!;
    expect(config).not.toHaveProperty("editEndpoint");
  });

  it("falls back to the curated entry, the imported one, or the owner/name form", () => {
    expect(resolveModelConfig(nanoPro, new Map())).toBe(CuratedCatalog.image[0]);
    const other = { provider: "fal" as const, id: "fal-ai/flux/dev" };
    const flux = imported(other);
    expect(resolveModelConfig(other, new Map([["fal:fal-ai/flux/dev", flux]]))).toBe(flux);
    const rep = imported({ owner: "acme", name: "painter", version: "abc" });
    const cache = new Map([["acme/painter", rep]]);
    expect(resolveModelConfig({ provider: "replicate", id: "acme/painter", version: "v9" }, cache)).toBe(rep);
    expect(resolveModelConfig({ owner: "acme", name: "painter", version: "latest" }, cache)).toBe(rep);
    expect(resolveModelConfig({ provider: "fal", id: "unknown/model" }, cache)).toBeUndefined();
  });

  it("folds plural url, uri and path keys only", () => {
    expect(["image_urls", "IMAGE_URIS", "clip_Paths", "image_url", "urls", "images"].map(foldPortKey)).toEqual([
      "image_url",
      "IMAGE_URI",
      "clip_Path",
      "image_url",
      "urls",
      "images",
    ]);
  });
});

describe("DynamicConfigCache", () => {
  const day = 86_400_000;
  const local = { readItem: (key: string) => localStorage.getItem(key), writeItem: (key: string, value: string) => localStorage.setItem(key, value) };
  const store = (entries: Record<string, unknown>) =>
    localStorage.setItem(DYNAMIC_CONFIG_STORAGE_KEY, JSON.stringify(entries));

  it("loads entries younger than a day only, and none stored before imports were bounded", () => {
    const now = 1_700_000_000_000;
    const huge = { ...imported(nanoPro), parameters: Array.from({ length: 20_000 }, (_, i) => ({ key: `p${i}`, label: `P${i}`, type: "text" })) };
    store({
      fresh: { config: imported(nanoPro), ts: now - day + 60_000 },
      stale: { config: imported(nanoPro), ts: now - day },
      huge: { config: huge, ts: now },
    });
    const cache = new DynamicConfigCache(local);
    cache.load(now);
    expect([...cache.keys()]).toEqual(["fresh"]);
  });

  it("stops at the first malformed entry and keeps what came before", () => {
    const now = 1_700_000_000_000;
    store({ a: { config: imported(nanoPro), ts: now }, b: { ts: now }, c: { config: imported(nanoPro), ts: now } });
    const cache = new DynamicConfigCache(local);
    cache.load(now);
    expect([...cache.keys()]).toEqual(["a"]);
    localStorage.setItem(DYNAMIC_CONFIG_STORAGE_KEY, "{not json");
    const empty = new DynamicConfigCache(local);
    empty.load(now);
    expect(empty.size).toBe(0);
  });

  it("stamps every entry with the time of each write and drops what was too old at load", () => {
    vi.useFakeTimers();
    vi.setSystemTime(5 * day);
    store({ old: { config: imported(nanoPro), ts: 0 }, kept: { config: imported(nanoPro), ts: 5 * day - 1000 } });
    const cache = new DynamicConfigCache(local);
    cache.load();
    vi.setSystemTime(5 * day + 42);
    cache.set("fal:new", imported(nanoPro));
    const stored = JSON.parse(localStorage.getItem(DYNAMIC_CONFIG_STORAGE_KEY)!);
    expect(Object.keys(stored)).toEqual(["kept", "fal:new"]);
    expect(Object.values(stored).map((e) => (e as { ts: number }).ts)).toEqual([5 * day + 42, 5 * day + 42]);
  });

  it("keeps working in memory when storage refuses the write", () => {
    const setItem = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("quota", "QuotaExceededError");
    });
    vi.spyOn(console, "error").mockImplementation(() => {});
    const cache = new DynamicConfigCache(local);
    expect(() => cache.set("k", imported(nanoPro))).not.toThrow();
    expect(cache.get("k")).toBeDefined();
    expect(setItem).toHaveBeenCalled();
  });
});

describe("model references", () => {
  it.each([
    ["replicate:acme/painter", { provider: "replicate", id: "acme/painter", version: "latest" }],
    ["  replicate: acme/painter:abc123 ", { provider: "replicate", id: "acme/painter", version: "abc123" }],
    ["fal:  fal-ai/flux/dev ", { provider: "fal", id: "fal-ai/flux/dev" }],
    ["fal-ai/flux/dev", { provider: "replicate", id: "fal-ai/flux/dev", version: "latest" }],
    ["fal:", undefined],
    ["   ", undefined],
    ["noslash", undefined],
    ["replicate:/name", undefined],
    ["a b/c", undefined],
  ])("parses %j", (text, expected) => {
    expect(parseModelSelectValue(text)).toEqual(expected);
  });

  it("writes select values and cache keys", () => {
    expect(toModelSelectValue(nanoPro)).toBe("fal:fal-ai/nano-banana-pro");
    expect(toModelSelectValue({ provider: "replicate", id: "acme/painter" })).toBe("acme/painter:latest");
    expect(toModelSelectValue({ owner: "acme", name: "painter", version: "v1" })).toBe("acme/painter:v1");
    expect(modelCacheKey({ provider: "replicate", id: "acme/painter" })).toBe("replicate:acme/painter:latest");
    expect(modelCacheKey({ owner: "acme", name: "painter", version: "v1" })).toBe("replicate:acme/painter:v1");
    expect(modelCacheKey(nanoPro)).toBe("fal:fal-ai/nano-banana-pro");
  });

  it("splits Replicate references into owner and name", () => {
    expect(toReplicateOwnerRef({ provider: "replicate", id: "acme/painter" })).toEqual({
      owner: "acme",
      name: "painter",
      version: "latest",
    });
    expect(toReplicateOwnerRef({ provider: "replicate", id: "acme/" })).toBeUndefined();
    expect(toReplicateOwnerRef(nanoPro)).toBeUndefined();
  });

  it("finds a curated entry by version first, then by model", () => {
    const list = [
      { label: "A", model: { provider: "replicate" as const, id: "o/m", version: "1" } },
      { label: "B", model: { provider: "replicate" as const, id: "o/m", version: "2" } },
    ];
    expect(findCuratedModel(list, { provider: "replicate", id: "o/m", version: "2" })?.label).toBe("B");
    expect(findCuratedModel(list, { provider: "replicate", id: "o/m", version: "9" })?.label).toBe("A");
    expect(findCuratedModel(list, { provider: "fal", id: "o/m" })).toBeUndefined();
  });

  it.each([
    ["fal-ai/kling-video/o3/pro/text-to-video", "/models-icons/kling-color.svg", false],
    ["fal-ai/sora-2/text-to-video", "/models-icons/openai.svg", true],
    ["xai/grok-imagine-image", "/models-icons/grok.svg", true],
    ["Fal-AI/Unknown", "/models-icons/fal-color.svg", false],
  ])("shows the logo of %s", (id, url, mono) => {
    expect(providerIcon({ provider: "fal", id })).toEqual({ url, mono });
  });

  it("has no logo for an unknown maker", () => {
    expect(providerIcon({ owner: "someone", name: "thing", version: "latest" })).toBeUndefined();
  });
});

describe("input helpers", () => {
  it("applies size patches and lists their keys", () => {
    expect(applyInputPatch({ a: 1, b: 2 }, { b: null, c: "x" })).toEqual({ a: 1, c: "x" });
    const size = {
      label: "Size",
      options: [
        { value: "s", label: "S", group: "G", patch: { width: 1, height: 1 } },
        { value: "l", label: "L", group: "G", patch: { height: 2, preset: "large" } },
      ],
    };
    expect(sizePatchKeys(size)).toEqual(["width", "height", "preset"]);
    expect(sizePatchKeys(undefined)).toEqual([]);
  });

  it.each([
    ["16:9", "16 / 9"],
    [" 9:16 ", "9 / 16"],
    ["2.39:1", "2.39 / 1"],
    ["auto", "1 / 1"],
    ["match_input_image", "1 / 1"],
    ["custom", "1 / 1"],
    ["", "1 / 1"],
    [16, "1 / 1"],
    ["16:9:1", "1 / 1"],
  ])("previews %j as %s", (value, ratio) => {
    const kling = CuratedCatalog.video[0]!;
    expect(previewAspectRatio(kling, { aspect_ratio: value })).toBe(ratio);
  });

  it("previews square without a ratio key", () => {
    expect(previewAspectRatio(undefined, {})).toBe("1 / 1");
    expect(previewAspectRatio(CuratedCatalog.image[0], { aspect_ratio: "16:9" })).toBe("1 / 1");
  });
});
