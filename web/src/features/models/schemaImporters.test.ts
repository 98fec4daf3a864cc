import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { REJECTED_KEY } from "../../../../tools/fake-fal/server.mjs";
import { CuratedCatalog, dynamicConfigHandle, resolveModelConfig, type ModelConfig } from "../../core/models";
import { readItem, writeItem } from "../../platform";
import { fetchFalModel, searchFalModels } from "./modelSearch";
import { importFalModel, importFalModelWithEdit, importReplicateModel } from "./schemaImporters";
import { SchemaImportTrigger } from "./schemaImportTrigger";
import { useFakeFal } from "../../test/fakeFal";
import { useEnsureModelSchema } from "./useEnsureModelSchema";
import { useSettingsStore } from "../settings";

const ctx = useFakeFal();
const KEY = "k1";
const searches = () => ctx.fake.requests.filter((r) => r.path === "/v1/models");

beforeEach(() => {
  dynamicConfigHandle.clear();
  dynamicConfigHandle.useStorage({ readItem, writeItem });
});

describe("model search", () => {
  it("sends the given options in order, form-encoded, and pages with the cursor", async () => {
    const first = await searchFalModels(KEY, { query: "nano banana", limit: 1 });
    expect(first.models.map((m) => m.endpoint_id)).toEqual(["fal-ai/nano-banana-pro"]);
    expect(first.has_more).toBe(true);

    const second = await searchFalModels(KEY, { query: "nano banana", limit: 1, cursor: first.next_cursor!, expandOpenApi: true });
    expect(second.models.map((m) => m.endpoint_id)).toEqual(["fal-ai/nano-banana-pro/edit"]);
    expect(second.models[0]?.openapi).toBeDefined();
    expect(second).toMatchObject({ has_more: false, next_cursor: null });

    await searchFalModels(KEY, {
      expandOpenApi: true,
      endpointId: "fal-ai/nano-banana-pro/edit",
      limit: 3,
      cursor: first.next_cursor!,
      category: "image-to-image",
      query: "nano banana",
    });
    expect(searches()[2]?.rawQuery).toBe(
      `?q=nano+banana&category=image-to-image&cursor=${first.next_cursor}&limit=3&endpoint_id=fal-ai%2Fnano-banana-pro%2Fedit&expand=openapi-3.0`,
    );
    expect(searches().every((r) => r.headers.authorization === `Key ${KEY}`)).toBe(true);
  });

  it("leaves out empty, zero and false options", async () => {
    const page = await searchFalModels(KEY, { query: "", category: "", limit: 0, expandOpenApi: false });
    expect(searches()[0]?.rawQuery).toBe("");
    expect(page.models[0]?.openapi).toBeUndefined();
  });

  it("fails with the status of a refused search", async () => {
    await expect(searchFalModels(REJECTED_KEY, {})).rejects.toThrow(new Error("Fal model search failed (401)"));
    await expect(searchFalModels(KEY, { cursor: "bogus" })).rejects.toThrow(new Error("Fal model search failed (400)"));
  });

  it("drops the entries it cannot read and the metadata members of the wrong type, and shows the rest", async () => {
    vi.stubGlobal("fetch", async () =>
      Response.json({
        models: [
          { endpoint_id: "a/one", metadata: { display_name: "One", tags: ["x", 3], category: 7 } },
          null,
          "b/two",
          { endpoint_id: 42 },
          { endpoint_id: "" },
          { metadata: { display_name: "nameless" } },
          { endpoint_id: "c/three", metadata: "broken", openapi: [] },
        ],
        next_cursor: 5,
        has_more: true,
      }),
    );
    expect(await searchFalModels(KEY)).toEqual({
      models: [{ endpoint_id: "a/one", metadata: { display_name: "One", tags: ["x"] } }, { endpoint_id: "c/three" }],
      has_more: true,
    });
  });

  it("fails on a reply of another shape", async () => {
    vi.stubGlobal("fetch", async () => Response.json({ items: [] }));
    await expect(searchFalModels(KEY)).rejects.toThrow("unexpected shape");
  });

  it("fetches one model by endpoint id, or nothing", async () => {
    expect((await fetchFalModel(KEY, "fal-ai/flux/dev", true))?.openapi).toHaveProperty("paths");
    expect((await fetchFalModel(KEY, "fal-ai/flux/dev"))?.openapi).toBeUndefined();
    expect(await fetchFalModel(KEY, "nobody/nothing")).toBeUndefined();
    expect(searches()[0]?.rawQuery).toBe("?limit=1&endpoint_id=fal-ai%2Fflux%2Fdev&expand=openapi-3.0");
  });
});

describe("fal.ai import", () => {
  it("converts the expanded schema, caches it, and serves the cache afterwards", async () => {
    const config = await importFalModel(KEY, "fal-ai/flux/dev");
    expect(config).toMatchObject({ id: "dynamic-fal-fal-ai-flux-dev", label: "FLUX.1 [dev]", promptKey: "prompt" });
    expect(dynamicConfigHandle.get("fal:fal-ai/flux/dev")).toEqual(config);
    expect(JSON.parse(localStorage.getItem("tessaloom:dynamic-model-configs:v7")!)).toHaveProperty(["fal:fal-ai/flux/dev", "config", "id"], config.id);

    expect(await importFalModel(KEY, "fal-ai/flux/dev")).toBe(config);
    expect(searches()).toHaveLength(1);
  });

  it.each([
    ["nobody/nothing", "No OpenAPI schema found for nobody/nothing"],
    [
      "fal-ai/broken-schema",
      'OpenAPI expansion failed for fal-ai/broken-schema: {"code":"expansion_failed","message":"schema could not be generated"}',
    ],
  ])("fails for %s", async (id, message) => {
    await expect(importFalModel(KEY, id)).rejects.toThrow(new Error(message));
    expect(dynamicConfigHandle.size).toBe(0);
  });
});

describe("fal.ai import of a curated model with an edit endpoint", () => {
  const curated = CuratedCatalog.image.find((c) => c.id === "nano-banana-pro") as ModelConfig;

  function entry(id: string, properties: Record<string, unknown>) {
    return { endpoint_id: id, openapi: { components: { schemas: { Input: { properties }, Output: { properties: { images: {} } } } } } };
  }

  it("keeps the curated ports first and joins both schemas' parameters", async () => {
    const config = await importFalModelWithEdit(KEY, "fal-ai/nano-banana-pro", "fal-ai/nano-banana-pro/edit", curated);

    expect(config).toMatchObject({ id: curated.id, label: curated.label, model: curated.model, editEndpoint: curated.editEndpoint });
    expect(config.ports).toEqual(curated.ports.map((p) => (p.type === "text" ? p : { ...p, required: false })));
    expect(config.parameters.map((p) => p.key)).toEqual(["num_images", "aspect_ratio", "output_format"]);
    expect(dynamicConfigHandle.get("fal:fal-ai/nano-banana-pro")).toBe(config);
    expect(resolveModelConfig(curated.model)?.parameters).toHaveLength(3);
  });

  it("adds only ports whose folded key is new, none of them required, and parameters of the edit schema", async () => {
    ctx.fake.models = [
      entry("base/m", { prompt: { type: "string" }, image_url: { type: "string", format: "uri" }, seed: { type: "integer" } }),
      entry("base/m/edit", {
        image_urls: { type: "array", items: { type: "string", format: "uri" } },
        mask_url: { type: "string" },
        strength: { type: "number" },
        seed: { type: "integer", title: "Edit seed" },
      }),
    ];
    const config = await importFalModelWithEdit(KEY, "base/m", "base/m/edit", { ...curated, model: { provider: "fal", id: "base/m" } });
    expect(config.ports.map((p) => [p.key, p.required])).toEqual([
      ["prompt", undefined],
      ["image_urls", false],
      ["mask_url", false],
    ]);
    expect(config.parameters.map((p) => p.label)).toEqual(["Seed", "Strength"]);
  });

  it("falls back to the edit schema alone, and fails when neither has one", async () => {
    ctx.fake.models = [entry("only/edit", { prompt: { type: "string" }, strength: { type: "number" } })];
    const config = await importFalModelWithEdit(KEY, "only/base", "only/edit", curated);
    expect(config.parameters.map((p) => p.key)).toEqual(["strength"]);
    await expect(importFalModelWithEdit(KEY, "none/a", "none/b", curated)).rejects.toThrow(new Error("No OpenAPI schema found for none/a or none/b"));
  });
});

describe("Replicate import", () => {
  const schema = {
    components: {
      schemas: {
        Input: { properties: { prompt: { type: "string", "x-order": 0 }, image: { type: "string", format: "uri", "x-order": 1 } } },
        Output: { type: "array", items: { type: "string", format: "uri" } },
      },
    },
  };

  it.each([
    ["the latest version's schema", { latest_version: { id: "v9", openapi_schema: schema } }, undefined, "v9", 1],
    ["the version's own schema when the model lacks it", { latest_version: { id: "v9" } }, { openapi_schema: schema }, "v9", 2],
    ["a JSON text reply", JSON.stringify({ latest_version: { id: "v2", openapi_schema: schema } }), undefined, "v2", 1],
  ])("reads %s", async (_name, model, version, expectedVersion, calls) => {
    ctx.ipc.handle("replicate_get_model", () => model);
    ctx.ipc.handle("replicate_get_model_version", () => version);
    const config = await importReplicateModel("r8_key", "acme", "gen");

    expect(config).toMatchObject({ id: "dynamic-acme-gen", model: { owner: "acme", name: "gen", version: expectedVersion } });
    expect(config.ports.map((p) => [p.key, p.type])).toEqual([["prompt", "text"], ["image", "image"]]);
    expect(ctx.ipc.calls).toHaveLength(calls);
    expect(ctx.ipc.calls[0]).toEqual({ cmd: "replicate_get_model", args: { req: { api_key: "r8_key", owner: "acme", name: "gen" } } });
    if (calls === 2) {
      expect(ctx.ipc.calls[1]?.args).toEqual({ req: { api_key: "r8_key", owner: "acme", name: "gen", version_id: "v9" } });
    }
    expect(dynamicConfigHandle.get("acme/gen")).toBe(config);
    expect(await importReplicateModel("r8_key", "acme", "gen")).toBe(config);
    expect(ctx.ipc.calls).toHaveLength(calls);
  });

  it("fails without a schema, and passes the back end's text on", async () => {
    ctx.ipc.handle("replicate_get_model", () => ({ latest_version: null }));
    await expect(importReplicateModel("k", "acme", "gen")).rejects.toThrow(new Error("No schema found for acme/gen"));
    expect(ctx.ipc.callsTo("replicate_get_model_version")).toEqual([]);

    ctx.ipc.handle("replicate_get_model", () => {
      throw "Replicate API error: 404 Not Found - {}";
    });
    await expect(importReplicateModel("k", "acme", "gen")).rejects.toBe("Replicate API error: 404 Not Found - {}");
  });
});

describe("schema import trigger", () => {
  function trigger() {
    const landed = { count: 0 };
    return { landed, trigger: new SchemaImportTrigger(() => landed.count++) };
  }
  const flux = { provider: "fal", id: "fal-ai/flux/dev" } as const;

  it("imports a model without parameters once and counts the import", async () => {
    const { landed, trigger: t } = trigger();
    t.run(flux, { falApiKey: KEY });
    await vi.waitFor(() => expect(landed.count).toBe(1));
    t.run(flux, { falApiKey: KEY });
    t.run({ provider: "fal", id: "fal-ai/nano-banana-pro" }, { falApiKey: KEY });
    await vi.waitFor(() => expect(landed.count).toBe(2));
    expect(searches().map((r) => new URLSearchParams(r.rawQuery).get("endpoint_id"))).toEqual([
      "fal-ai/flux/dev",
      "fal-ai/nano-banana-pro",
      "fal-ai/nano-banana-pro/edit",
    ]);
  });

  it("skips a fal.ai model without a key, and waits for a Replicate key", async () => {
    const { landed, trigger: t } = trigger();
    t.run(flux, { falApiKey: null });
    t.run(flux, { falApiKey: KEY });
    const replicateRef = { provider: "replicate", id: "acme/gen", version: "latest" } as const;
    ctx.ipc.handle("replicate_get_model", () => ({ latest_version: { id: "v1", openapi_schema: { components: { schemas: { Input: { properties: { seed: { type: "integer" } } } } } } } }));
    t.run(replicateRef, {});
    t.run(replicateRef, { replicateApiKey: "r8" });
    await vi.waitFor(() => expect(landed.count).toBe(1));
    expect(searches()).toEqual([]);
    expect(ctx.ipc.callsTo("replicate_get_model")).toHaveLength(1);
  });

  it("does not count an import that finishes after the view moved on, and logs failures", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    const { landed, trigger: t } = trigger();
    t.run(flux, { falApiKey: KEY });
    t.run({ provider: "fal", id: "fal-ai/broken-schema" }, { falApiKey: KEY });
    await vi.waitFor(() => expect(warn).toHaveBeenCalledWith("Failed to fetch Fal model schema:", expect.any(Error)));
    await vi.waitFor(() => expect(dynamicConfigHandle.has("fal:fal-ai/flux/dev")).toBe(true));
    t.dispose();
    expect(landed.count).toBe(0);
  });
});

describe("useEnsureModelSchema", () => {
  it("raises the counter once the view's import lands and the config resolves with parameters", async () => {
    act(() => useSettingsStore.setState({ falApiKey: KEY }));
    const ref = { provider: "fal", id: "fal-ai/flux/dev" } as const;
    const view = renderHook(({ model }) => useEnsureModelSchema(model), { initialProps: { model: ref } });
    expect(view.result.current).toBe(0);
    await vi.waitFor(() => expect(view.result.current).toBe(1));
    expect(resolveModelConfig(ref)?.parameters.length).toBeGreaterThan(0);

    view.rerender({ model: { ...ref } });
    expect(view.result.current).toBe(1);
    expect(searches()).toHaveLength(1);
    view.unmount();
  });
});
