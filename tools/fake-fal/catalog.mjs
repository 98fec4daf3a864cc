// The fake's model list: a handful of entries with small OpenAPI 3.0 documents in
// the shapes the service uses (named Input/Output schemas, or schemas reached
// through the queue paths), plus one whose expansion fails.

function queuePaths(endpointId, inputRef, outputRef) {
  return {
    [`/${endpointId}/requests/{request_id}/status`]: {
      get: { responses: { 200: { content: { "application/json": { schema: { $ref: "#/components/schemas/QueueStatus" } } } } } },
    },
    [`/${endpointId}/requests/{request_id}`]: {
      get: { responses: { 200: { content: { "application/json": { schema: { $ref: `#/components/schemas/${outputRef}` } } } } } },
    },
    [`/${endpointId}`]: {
      post: { requestBody: { content: { "application/json": { schema: { $ref: `#/components/schemas/${inputRef}` } } } } },
    },
  };
}

const queueStatusSchema = {
  type: "object",
  properties: { status: { type: "string", enum: ["IN_QUEUE", "IN_PROGRESS", "COMPLETED"] } },
};

const imageFile = {
  type: "object",
  properties: { url: { type: "string" }, content_type: { type: "string" } },
};

function imageModelDoc(endpointId, { withImages }) {
  const properties = {
    prompt: { type: "string", title: "Prompt" },
    num_images: { type: "integer", minimum: 1, maximum: 4, default: 1, title: "Number of Images" },
    aspect_ratio: { allOf: [{ $ref: "#/components/schemas/AspectRatio" }], default: "1:1" },
    output_format: { type: "string", enum: ["jpeg", "png", "webp"], default: "png" },
    sync_mode: { type: "boolean", default: false, description: "Return the media inline." },
  };
  if (withImages) {
    properties.image_urls = { type: "array", items: { type: "string", format: "uri" }, title: "Image URLs" };
  }
  return {
    openapi: "3.0.4",
    info: { title: endpointId, version: "1.0.0" },
    components: {
      schemas: {
        QueueStatus: queueStatusSchema,
        AspectRatio: { type: "string", enum: ["1:1", "16:9", "9:16"] },
        Input: {
          type: "object",
          properties,
          required: withImages ? ["prompt", "image_urls"] : ["prompt"],
          "x-fal-order-properties": Object.keys(properties),
        },
        Output: { type: "object", properties: { images: { type: "array", items: imageFile } } },
      },
    },
    paths: queuePaths(endpointId, "Input", "Output"),
  };
}

function fluxDoc() {
  const id = "fal-ai/flux/dev";
  return {
    openapi: "3.0.4",
    info: { title: id, version: "1.0.0" },
    components: {
      schemas: {
        QueueStatus: queueStatusSchema,
        ImageSize: { type: "string", enum: ["square_hd", "landscape_16_9", "portrait_16_9"] },
        FluxDevInput: {
          type: "object",
          properties: {
            seed: { type: "integer", description: "The same seed gives the same image during every run." },
            prompt: { type: "string" },
            image_size: { anyOf: [{ $ref: "#/components/schemas/ImageSize" }, { type: "object" }], default: "landscape_16_9" },
            num_inference_steps: { type: "integer", minimum: 1, maximum: 50, default: 28 },
            guidance_scale: { type: "number", minimum: 1, maximum: 20, default: 3.5 },
            enable_safety_checker: { type: "boolean", default: true },
          },
          required: ["prompt"],
          "x-fal-order-properties": ["prompt", "image_size", "num_inference_steps", "seed", "guidance_scale", "enable_safety_checker"],
        },
        FluxDevOutput: {
          type: "object",
          properties: { images: { type: "array", items: imageFile }, seed: { type: "integer" } },
        },
      },
    },
    paths: queuePaths(id, "FluxDevInput", "FluxDevOutput"),
  };
}

function videoDoc() {
  const id = "fal-ai/kling-video/o3/standard/text-to-video";
  return {
    openapi: "3.0.4",
    info: { title: id, version: "1.0.0" },
    components: {
      schemas: {
        QueueStatus: queueStatusSchema,
        Input: {
          type: "object",
          properties: {
            prompt: { type: "string" },
            duration: { type: "string", enum: ["5", "10"], default: "5" },
            aspect_ratio: { type: "string", enum: ["16:9", "9:16", "1:1"], default: "16:9" },
            generate_audio: { type: "boolean", default: false },
          },
          required: ["prompt"],
        },
        Output: { type: "object", properties: { video: { type: "object", properties: { url: { type: "string" } } } } },
      },
    },
    paths: queuePaths(id, "Input", "Output"),
  };
}

function speechDoc() {
  const id = "fal-ai/minimax/speech-2.8-hd";
  return {
    openapi: "3.0.4",
    info: { title: id, version: "1.0.0" },
    components: {
      schemas: {
        QueueStatus: queueStatusSchema,
        Input: {
          type: "object",
          properties: {
            prompt: { type: "string", title: "Text" },
            voice_id: { type: "string", default: "Wise_Woman" },
            speed: { type: "number", minimum: 0.5, maximum: 2, default: 1 },
          },
          required: ["prompt"],
        },
        Output: { type: "object", properties: { audio: { type: "object", properties: { url: { type: "string" } } } } },
      },
    },
    paths: queuePaths(id, "Input", "Output"),
  };
}

/** A voice-cloning model: a sample and a text in, the cloned voice's id and a spoken sample out. */
function voiceCloningDoc() {
  const id = "fal-ai/minimax/voice-cloning";
  return {
    openapi: "3.0.4",
    info: { title: id, version: "1.0.0" },
    components: {
      schemas: {
        QueueStatus: queueStatusSchema,
        Input: {
          type: "object",
          properties: {
            prompt: { type: "string", title: "Text" },
            audio_url: { type: "string", title: "Voice Sample" },
            noise_reduction: { type: "boolean", default: false },
          },
          required: ["prompt"],
        },
        Output: {
          type: "object",
          properties: { custom_voice_id: { type: "string" }, audio: { type: "object", properties: { url: { type: "string" } } } },
        },
      },
    },
    paths: queuePaths(id, "Input", "Output"),
  };
}

function entry(endpointId, category, displayName, openapi) {
  return {
    endpoint_id: endpointId,
    metadata: {
      display_name: displayName,
      category,
      description: `${displayName} on the fake service.`,
      status: "active",
      tags: [category],
      updated_at: "2026-01-01T00:00:00Z",
      thumbnail_url: "",
      model_url: "",
    },
    openapi,
  };
}

/** A fresh copy of the built-in model list, in the order the search pages through it. */
export function defaultCatalog() {
  return [
    entry("fal-ai/flux/dev", "text-to-image", "FLUX.1 [dev]", fluxDoc()),
    entry("fal-ai/nano-banana-pro", "text-to-image", "Nano Banana Pro", imageModelDoc("fal-ai/nano-banana-pro", { withImages: false })),
    entry("fal-ai/nano-banana-pro/edit", "image-to-image", "Nano Banana Pro Edit", imageModelDoc("fal-ai/nano-banana-pro/edit", { withImages: true })),
    entry("fal-ai/kling-video/o3/standard/text-to-video", "text-to-video", "Kling 3.0 Standard", videoDoc()),
    entry("fal-ai/minimax/speech-2.8-hd", "text-to-speech", "MiniMax Speech 2.8 HD", speechDoc()),
    entry("fal-ai/minimax/voice-cloning", "text-to-speech", "MiniMax Voice Cloning", voiceCloningDoc()),
    entry("fal-ai/broken-schema", "text-to-image", "Broken Schema", {
      error: { code: "expansion_failed", message: "schema could not be generated" },
    }),
  ];
}

/** What the fake Replicate API knows of a model: its latest version with the version's OpenAPI document. */
export function replicateModel(owner, name) {
  if (owner !== "minimax" || !name.startsWith("speech")) return undefined;
  const properties = {
    text: { type: "string", title: "Text", "x-order": 0 },
    voice_id: { type: "string", title: "Voice Id", default: "Wise_Woman", "x-order": 1 },
    speed: { type: "number", title: "Speed", minimum: 0.5, maximum: 2, default: 1, "x-order": 2 },
  };
  return {
    url: `https://replicate.invalid/${owner}/${name}`,
    owner,
    name,
    description: `${owner}/${name} on the fake service.`,
    latest_version: {
      id: "f0a1e2d3c4b5a697887766554433221100ffeeddccbbaa99887766554433221",
      openapi_schema: {
        openapi: "3.0.2",
        info: { title: "Cog", version: "0.1.0" },
        components: {
          schemas: {
            Input: { type: "object", title: "Input", properties, required: ["text"] },
            Output: { type: "string", format: "uri", title: "Output" },
          },
        },
      },
    },
  };
}
