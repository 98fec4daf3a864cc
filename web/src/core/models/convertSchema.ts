// Converting a model's OpenAPI input and output schemas into a ModelConfig: media
// inputs become typed ports, prompts and texts become text ports, and the rest
// becomes editable parameters.
import type { ModelConfig, OutputType, ParameterSpec, PortSpec, PortType } from "./types";
import {
  findReplicateSchemaIo,
  findSchemaIo,
  isSchema,
  member,
  resolveSchemaType,
  type Schema,
  type SchemaFlavour,
  type SchemaIo,
} from "./openApiSchema";

const IGNORED_INPUT_KEYS = new Set(["api_key", "webhook", "webhook_events_filter", "disable_safety_checker", "safety_checker"]);
const FAL_IGNORED_INPUT_KEYS = new Set(["enable_safety_checker", "sync_mode"]);
const NON_MEDIA_URL_KEYS = new Set(["lora_url", "model_url", "checkpoint_url", "config_url", "webhook_url", "callback_url", "base_url"]);
const VIDEO_KEY_WORDS = ["video", "video_path", "input_video", "first_frame"];
const AUDIO_KEY_WORDS = ["audio", "audio_path", "input_audio", "speech", "voice_audio"];
const IMAGE_KEY_WORDS = [
  "image", "img", "photo", "mask", "init_image", "control_image", "reference_image", "style_image",
  "face_image", "input_image", "image_path", "face", "subject",
];
const PROMPT_KEY_WORDS = ["prompt", "negative_prompt", "system_prompt", "instruction", "instructions"];
const TEXT_KEY_WORDS = [
  "text", "previous_text", "next_text", "input_text", "caption", "lyrics", "transcript", "context", "content",
  "message", "description", "story", "dialogue", "script", "subtitle", "subtitles",
];

/** "url" or "uri" as a word of a description; "during" or "security" does not count. */
const URL_WORD = /\b(?:url|uri)s?\b/;
const UNORDERED = 999;

export function humanizeKey(key: string): string {
  return key
    .split("_")
    .map((word) => word.charAt(0).toUpperCase() + word.slice(1))
    .join(" ");
}

/** A label without a final "URL", "Paths" and the like, unless nothing else would remain. */
export function stripUrlWord(label: string): string {
  const stripped = label.replace(/\s*(?:urls?|uris?|paths?)$/i, "").trim();
  return stripped === "" ? label : stripped;
}

function text(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

function sortProperties(io: SchemaIo, flavour: SchemaFlavour): [string, Schema][] {
  const orderKeys = flavour === "fal" ? io.input.orderKeys : undefined;
  // Each key's first place in the order list, looked up at once even in a list of thousands.
  const order = orderKeys && new Map<string, number>();
  orderKeys?.forEach((key, index) => order!.has(key) || order!.set(key, index));
  const rank = ([key, property]: [string, Schema]): number => {
    if (order) return order.get(key) ?? UNORDERED;
    const xOrder = member(property, "x-order");
    return typeof xOrder === "number" ? xOrder : UNORDERED;
  };
  return io.input.properties
    .map((entry, index) => ({ entry, index, rank: rank(entry) }))
    .sort((a, b) => a.rank - b.rank || a.index - b.index)
    .map(({ entry }) => entry);
}

function hasUriFormat(schema: unknown): boolean {
  return member(schema, "format") === "uri" || member(member(schema, "items"), "format") === "uri";
}

function isStringLike(type: string, property: Schema, doc: unknown, flavour: SchemaFlavour): boolean {
  if (type === "string") return true;
  const items = member(property, "items");
  return type === "array" && isSchema(items) && resolveSchemaType(items, doc, flavour).type === "string";
}

function isMediaProperty(key: string, property: Schema, type: string, doc: unknown, flavour: SchemaFlavour): boolean {
  if (hasUriFormat(property)) return true;
  const description = (text(property.description) ?? "").toLowerCase();
  if (isStringLike(type, property, doc, flavour) && URL_WORD.test(description)) return true;
  if (flavour === "replicate") return false;
  const anyOf = member(property, "anyOf");
  if (Array.isArray(anyOf) && anyOf.some(hasUriFormat)) return true;
  const lower = key.toLowerCase();
  return /_(?:url|uri|path)$/.test(lower) && !NON_MEDIA_URL_KEYS.has(lower);
}

function mediaPortType(key: string, property: Schema, flavour: SchemaFlavour): PortType {
  const lower = key.toLowerCase();
  if (VIDEO_KEY_WORDS.some((word) => lower.includes(word))) return "video";
  if (AUDIO_KEY_WORDS.some((word) => lower.includes(word))) return "audio";
  if (flavour === "replicate") return "image";
  if (IMAGE_KEY_WORDS.some((word) => lower.includes(word))) return "image";
  const description = (text(property.description) ?? "").toLowerCase();
  if (description.includes("video")) return "video";
  if (description.includes("audio") || description.includes("speech")) return "audio";
  return "image";
}

function matchesWord(lower: string, words: string[], { prefix }: { prefix: boolean }): boolean {
  return words.some((word) => lower === word || lower.endsWith(`_${word}`) || (prefix && lower.startsWith(`${word}_`)));
}

function toParameterSpec(key: string, property: Schema, doc: unknown, flavour: SchemaFlavour): ParameterSpec | undefined {
  const label = text(property.title) ?? humanizeKey(key);
  const resolved = resolveSchemaType(property, doc, flavour);
  // Only a plain value can be shown as a default; object or list defaults are left out.
  const fallback = property.default;
  const hasDefault = typeof fallback === "string" || typeof fallback === "number" || typeof fallback === "boolean";
  const withDefault = (spec: ParameterSpec): ParameterSpec => (hasDefault ? { ...spec, defaultValue: fallback } : spec);
  const options = (resolved.enumValues ?? [])
    .filter((value): value is string | number => typeof value === "string" || typeof value === "number")
    .map((value) => ({ value, label: String(value) }));
  if (options.length > 0) return withDefault({ key, label, type: "enum", options });
  switch (resolved.type) {
    case "boolean":
      return withDefault({ key, label, type: "boolean" });
    case "number":
    case "integer": {
      const spec: ParameterSpec = { key, label, type: "number" };
      if (typeof property.minimum === "number") spec.min = property.minimum;
      if (typeof property.maximum === "number") spec.max = property.maximum;
      if (resolved.type === "integer") spec.step = 1;
      return withDefault(spec);
    }
    case "string":
      return withDefault({ key, label, type: "text" });
    default:
      return undefined;
  }
}

function isUriString(schema: unknown): boolean {
  return member(schema, "type") === "string" && member(schema, "format") === "uri";
}

/** What a run of the model produces, from its output schema. */
export function inferOutputType(output: Schema | undefined, flavour: SchemaFlavour): OutputType {
  if (!output) return "image";
  const type = output.type;
  if (type === "string") return output.format === "uri" ? "image" : "text";
  if (type === "array") return "image";
  const properties = member(output, "properties");
  if (flavour === "fal" && isSchema(properties)) {
    const has = (...keys: string[]) => keys.some((key) => Object.hasOwn(properties, key));
    if (has("images", "image")) return "image";
    if (has("video", "videos")) return "video";
    if (has("audio", "audio_url", "audio_file")) return "audio";
    if (has("text", "output")) return "text";
    return "image";
  }
  const anyOf = member(output, "anyOf");
  if (Array.isArray(anyOf)) {
    for (const item of anyOf) {
      if (isUriString(item) || (member(item, "type") === "array" && member(member(item, "items"), "format") === "uri")) {
        return "image";
      }
      if (member(item, "type") === "string" && member(item, "format") === undefined) return "text";
    }
  }
  return "image";
}

type Conversion = Pick<ModelConfig, "outputType" | "promptKey" | "ports" | "parameters" | "omittedInputs">;

/**
 * Inputs of a schema taken in at most: a schema is outside input, and a node or a parameter
 * panel of thousands of them freezes the page each time it is drawn. The rest are counted.
 */
export const MAX_IMPORTED_INPUTS = 300;

function convert(doc: unknown, io: SchemaIo, flavour: SchemaFlavour): Conversion {
  const ignored = (key: string) => IGNORED_INPUT_KEYS.has(key) || (flavour === "fal" && FAL_IGNORED_INPUT_KEYS.has(key));
  const required = new Set(io.input.required);
  const ports: PortSpec[] = [];
  const parameters: ParameterSpec[] = [];
  const promptKeys: string[] = [];
  let taken = 0;
  let omitted = 0;

  for (const [key, property] of sortProperties(io, flavour)) {
    if (ignored(key)) continue;
    if (taken === MAX_IMPORTED_INPUTS) {
      omitted++;
      continue;
    }
    taken++;
    const lower = key.toLowerCase();
    const title = text(property.title);
    const type = resolveSchemaType(property, doc, flavour).type;
    if (isMediaProperty(key, property, type, doc, flavour)) {
      const label = title ?? humanizeKey(key);
      ports.push({
        key,
        label: flavour === "fal" ? stripUrlWord(label) : label,
        type: mediaPortType(key, property, flavour),
        required: required.has(key),
      });
      continue;
    }
    if (type === "string" && matchesWord(lower, PROMPT_KEY_WORDS, { prefix: false })) {
      ports.push({ key, label: title ?? humanizeKey(key), type: "text" });
      promptKeys.push(key);
      continue;
    }
    if (flavour === "fal" && type === "string" && matchesWord(lower, TEXT_KEY_WORDS, { prefix: true })) {
      ports.push({ key, label: title ?? humanizeKey(key), type: "text" });
      continue;
    }
    const parameter = toParameterSpec(key, property, doc, flavour);
    if (parameter) parameters.push(parameter);
  }

  // An exact "prompt" wins over e.g. a "negative_prompt" listed before it.
  const promptKey = promptKeys.includes("prompt") ? "prompt" : promptKeys[0];
  if (promptKey === undefined && ports.length === 0) {
    ports.unshift({ key: "prompt", label: "Prompt", type: "text", required: true });
  }
  const conversion: Conversion = { outputType: inferOutputType(io.output, flavour), promptKey: promptKey ?? "prompt", ports, parameters };
  if (omitted > 0) conversion.omittedInputs = omitted;
  return conversion;
}

/** A ModelConfig for a fal.ai endpoint from its OpenAPI document. */
export function convertFalSchema(doc: unknown, endpointId: string, displayName?: string): ModelConfig {
  return {
    id: `dynamic-fal-${endpointId.replace(/[/\\]/g, "-")}`,
    label: displayName || endpointId,
    model: { provider: "fal", id: endpointId },
    ...convert(doc, findSchemaIo(doc), "fal"),
  };
}

/** A ModelConfig for a Replicate model version from its OpenAPI document. */
export function convertReplicateSchema(doc: unknown, owner: string, name: string, version: string): ModelConfig {
  return {
    id: `dynamic-${owner}-${name}`,
    label: `${owner}/${name}`,
    model: { owner, name, version },
    ...convert(doc, findReplicateSchemaIo(doc), "replicate"),
  };
}
