import { describe, expect, it } from "vitest";
import { convertFalSchema, convertReplicateSchema, humanizeKey, inferOutputType, MAX_IMPORTED_INPUTS, stripUrlWord } from "./convertSchema";
import { defaultCatalog } from "../../../../tools/fake-fal/catalog.mjs";

type Props = Record<string, unknown>;

function doc(properties: Props, { required = [] as string[], output, schemas = {} as Props, order }: { required?: string[]; output?: Props; schemas?: Props; order?: string[] } = {}) {
  const input: Props = { type: "object", properties, required };
  if (order) input["x-fal-order-properties"] = order;
  return { openapi: "3.0.0", components: { schemas: { Input: input, ...(output ? { Output: output } : {}), ...schemas } } };
}

const fal = (d: unknown) => convertFalSchema(d, "owner/model");
const replicate = (d: unknown) => convertReplicateSchema(d, "acme", "gen", "v1");
const keys = (list: { key: string }[]) => list.map((item) => item.key);

describe("schema conversion", () => {
  it("makes a prompt port and a labelled image port from a URI property", () => {
    const config = fal(doc({ prompt: { type: "string" }, image_url: { type: "string", format: "uri", title: "Image Url" } }, { required: ["image_url"] }));
    expect(config.promptKey).toBe("prompt");
    expect(config.ports).toEqual([
      { key: "prompt", label: "Prompt", type: "text" },
      { key: "image_url", label: "Image", type: "image", required: true },
    ]);
  });

  it("turns numbers, enums, booleans and texts into parameters", () => {
    const d = doc(
      {
        prompt: { type: "string" },
        num_images: { type: "integer", minimum: 1, maximum: 4, default: 1 },
        guidance_scale: { type: "number", default: 3.5 },
        aspect_ratio: { allOf: [{ $ref: "#/components/schemas/Ratio" }], default: "1:1" },
        output_format: { type: "string", enum: ["png", 2] },
        style: { type: "string", title: "Style preset", default: "none" },
        loras: { type: "array", items: { type: "object" } },
      },
      { schemas: { Ratio: { type: "string", enum: ["1:1", "16:9"] } } },
    );
    expect(fal(d).parameters).toEqual([
      { key: "num_images", label: "Num Images", type: "number", min: 1, max: 4, step: 1, defaultValue: 1 },
      { key: "guidance_scale", label: "Guidance Scale", type: "number", defaultValue: 3.5 },
      {
        key: "aspect_ratio", label: "Aspect Ratio", type: "enum", defaultValue: "1:1",
        options: [{ value: "1:1", label: "1:1" }, { value: "16:9", label: "16:9" }],
      },
      { key: "output_format", label: "Output Format", type: "enum", options: [{ value: "png", label: "png" }, { value: 2, label: "2" }] },
      { key: "style", label: "Style preset", type: "text", defaultValue: "none" },
    ]);
  });

  it.each([
    ["fal ignores sync_mode", "fal", []],
    ["replicate keeps sync_mode", "replicate", [{ key: "sync_mode", label: "Sync Mode", type: "boolean", defaultValue: false }]],
  ])("%s", (_name, flavour, parameters) => {
    const d = doc({ prompt: { type: "string" }, sync_mode: { type: "boolean", default: false, description: "Wait for the result." } });
    expect((flavour === "fal" ? fal(d) : replicate(d)).parameters).toEqual(parameters);
  });

  it("reads anyOf [string enum, null] as an enum on fal.ai and as text on Replicate", () => {
    const d = doc({ prompt: { type: "string" }, scheduler: { anyOf: [{ type: "string", enum: ["a", "b"] }, { type: "null" }] } });
    expect(fal(d).parameters[0]).toMatchObject({ key: "scheduler", type: "enum" });
    expect(replicate(d).parameters[0]).toEqual({ key: "scheduler", label: "Scheduler", type: "text" });
  });

  it("adds a required prompt port when the schema has neither prompt nor ports", () => {
    const config = fal(doc({ seed: { type: "integer" }, steps: { type: "integer" } }));
    expect(config.promptKey).toBe("prompt");
    expect(config.ports).toEqual([{ key: "prompt", label: "Prompt", type: "text", required: true }]);
    expect(keys(config.parameters)).toEqual(["seed", "steps"]);
  });

  it.each([
    ["plain lora_url is a text parameter", { type: "string" }, "parameter"],
    ["lora_url with the uri format is an image port", { type: "string", format: "uri" }, "image"],
    ["a key ending in _url is an image port", { type: "string" }, "image", "mask_url"],
    ["a seed whose description says 'during' stays a parameter", { type: "integer", description: "Seed used during sampling" }, "parameter", "seed"],
    ["'security' in a description is not a URI word", { type: "string", description: "Token for security checks" }, "parameter", "token"],
    ["a description naming a URL makes a string a port", { type: "string", description: "The URL of the source" }, "image", "source"],
    ["a description naming a video picks the video type", { type: "string", format: "uri", description: "Clip video to edit" }, "video", "clip"],
    ["audio key words win over the description", { type: "string", format: "uri", description: "image" }, "audio", "voice_audio_url"],
    ["anyOf members with the uri format make a port", { anyOf: [{ type: "string", format: "uri" }, { type: "null" }] }, "image", "reference"],
  ])("%s", (_name, schema, expected, key = "lora_url") => {
    const config = fal(doc({ prompt: { type: "string" }, [key]: schema }));
    const port = config.ports.find((p) => p.key === key);
    if (expected === "parameter") {
      expect(port).toBeUndefined();
      expect(keys(config.parameters)).toContain(key);
    } else {
      expect(port?.type).toBe(expected);
    }
  });

  it("prefers an exact prompt property over a negative prompt listed first", () => {
    const config = fal(doc({ negative_prompt: { type: "string" }, prompt: { type: "string" } }));
    expect(config.promptKey).toBe("prompt");
    expect(keys(config.ports)).toEqual(["negative_prompt", "prompt"]);
    expect(fal(doc({ system_prompt: { type: "string" }, user_instruction: { type: "string" } })).promptKey).toBe("system_prompt");
  });

  it("skips keys that would reach an object prototype", () => {
    const d = JSON.parse(
      '{"components":{"schemas":{"Input":{"properties":{"__proto__":{"type":"string","format":"uri"},"constructor":{"type":"integer"},"prompt":{"type":"string"}}}}}}',
    );
    const config = fal(d);
    expect(keys(config.ports)).toEqual(["prompt"]);
    expect(config.parameters).toEqual([]);
  });

  it("makes text ports of text words on fal.ai only", () => {
    const d = doc({ prompt: { type: "string" }, lyrics: { type: "string" }, story_outline: { type: "string" }, pre_context: { type: "string" } });
    expect(keys(fal(d).ports)).toEqual(["prompt", "lyrics", "story_outline", "pre_context"]);
    expect(keys(replicate(d).ports)).toEqual(["prompt"]);
  });

  it("orders by x-fal-order-properties on fal.ai and by x-order otherwise", () => {
    const properties = {
      seed: { type: "integer", "x-order": 2 },
      steps: { type: "integer", "x-order": 0 },
      prompt: { type: "string", "x-order": 1 },
      extra: { type: "integer" },
    };
    expect(keys(fal(doc(properties, { order: ["prompt", "seed"] })).parameters)).toEqual(["seed", "steps", "extra"]);
    expect(keys(replicate(doc(properties)).parameters)).toEqual(["steps", "seed", "extra"]);
  });

  it("takes in at most a few hundred inputs, in their order, and counts the rest as left out", () => {
    const properties: Props = { prompt: { type: "string" } };
    for (let i = 0; i < 20_000; i++) properties[`p${i}`] = { type: "integer", default: i };
    const order = Object.keys(properties).reverse();
    const config = fal(doc(properties, { order }));
    expect(config.parameters).toHaveLength(MAX_IMPORTED_INPUTS);
    expect(config.parameters[0]?.key).toBe("p19999");
    expect(config.omittedInputs).toBe(20_001 - MAX_IMPORTED_INPUTS);
    expect(replicate(doc(properties)).ports).toEqual([{ key: "prompt", label: "Prompt", type: "text" }]);
    expect(fal(doc({ prompt: { type: "string" }, seed: { type: "integer" } }))).not.toHaveProperty("omittedInputs");
  });

  it("drops the service's internal keys", () => {
    const d = doc({ prompt: { type: "string" }, api_key: { type: "string" }, webhook: { type: "string" }, enable_safety_checker: { type: "boolean" } });
    expect(fal(d).parameters).toEqual([]);
    expect(keys(replicate(d).parameters)).toEqual(["enable_safety_checker"]);
  });

  it("finds input and output through the queue paths and names the model", () => {
    const flux = defaultCatalog().find((entry) => entry.endpoint_id === "fal-ai/flux/dev")!;
    const config = convertFalSchema(flux.openapi, flux.endpoint_id, flux.metadata.display_name);
    expect(config).toMatchObject({
      id: "dynamic-fal-fal-ai-flux-dev",
      label: "FLUX.1 [dev]",
      model: { provider: "fal", id: "fal-ai/flux/dev" },
      outputType: "image",
      promptKey: "prompt",
      ports: [{ key: "prompt", label: "Prompt", type: "text" }],
    });
    expect(keys(config.parameters)).toEqual(["image_size", "num_inference_steps", "seed", "guidance_scale"]);
    expect(config.parameters[0]).toMatchObject({ type: "enum", defaultValue: "landscape_16_9" });
    expect(convertFalSchema({}, "a\\b/c").id).toBe("dynamic-fal-a-b-c");
  });

  it("names a Replicate model by owner and name", () => {
    expect(replicate(doc({ prompt: { type: "string" } }))).toMatchObject({
      id: "dynamic-acme-gen",
      label: "acme/gen",
      model: { owner: "acme", name: "gen", version: "v1" },
    });
  });

  it.each([
    [undefined, "fal", "image"],
    [{ type: "string" }, "fal", "text"],
    [{ type: "string", format: "uri" }, "replicate", "image"],
    [{ type: "array", items: { type: "string" } }, "replicate", "image"],
    [{ type: "object", properties: { video: {} } }, "fal", "video"],
    [{ type: "object", properties: { video: {} } }, "replicate", "image"],
    [{ properties: { audio_file: {} } }, "fal", "audio"],
    [{ properties: { output: {} } }, "fal", "text"],
    [{ anyOf: [{ type: "null" }, { type: "string" }] }, "replicate", "text"],
    [{ anyOf: [{ type: "array", items: { format: "uri" } }, { type: "string" }] }, "fal", "image"],
  ] as const)("output %j on %s is %s", (output, flavour, expected) => {
    expect(inferOutputType(output as Record<string, unknown> | undefined, flavour)).toBe(expected);
  });

  it.each([
    ["Image Url", "Image"],
    ["Image URLs", "Image"],
    ["ImagePaths", "Image"],
    ["Url", "Url"],
    ["Video", "Video"],
  ])("label %s becomes %s", (label, expected) => {
    expect(stripUrlWord(label)).toBe(expected);
  });

  it("humanizes keys", () => {
    expect(humanizeKey("num_inference_steps")).toBe("Num Inference Steps");
  });
});
