// What a node needs from a model: its config (curated, imported, or both joined) and the small
// helpers that turn a node's inputs into a request.
import { allCuratedModels } from "./curatedCatalog";
import { dynamicConfigHandle } from "./dynamicConfigCache";
import { modelCacheKey, sameModel, toReplicateOwnerRef } from "./modelRef";
import type { ModelChoice, ModelConfig, ModelInputs, ModelRef, SizeSpec } from "./types";

/** "image_urls" and "image_url" name the same port; so do the "uris" and "paths" forms. */
export function foldPortKey(key: string): string {
  return /_(urls|uris|paths)$/i.test(key) ? key.slice(0, -1) : key;
}

export function resolveModelConfig(
  ref: ModelRef,
  dynamic: ReadonlyMap<string, ModelConfig> = dynamicConfigHandle,
): ModelConfig | undefined {
  const imported = dynamic.get(modelCacheKey(ref));
  const curated = allCuratedModels.find((entry) => sameModel(entry.model, ref));
  if (imported && curated) {
    // The curated ports win; imported ports add only what the curated ones lack.
    const curatedFolds = new Set(curated.ports.map((p) => foldPortKey(p.key)));
    const joined: ModelConfig = {
      ...imported,
      ports: [...curated.ports, ...imported.ports.filter((p) => !curatedFolds.has(foldPortKey(p.key)))],
    };
    if (curated.editEndpoint !== undefined) joined.editEndpoint = curated.editEndpoint;
    else delete joined.editEndpoint;
    return joined;
  }
  if (imported) return imported;
  if (curated) return curated;
  const owner = toReplicateOwnerRef(ref);
  return owner ? dynamic.get(`${owner.owner}/${owner.name}`) : undefined;
}

export function toModelChoice(config: ModelConfig): ModelChoice {
  const choice: ModelChoice = { label: config.label, model: config.model };
  if (config.size) choice.size = config.size;
  if (config.previewAspectRatioKey) choice.previewAspectRatioKey = config.previewAspectRatioKey;
  return choice;
}

export function buildModelInput(config: ModelConfig, inputs: ModelInputs, prompt: string): ModelInputs {
  const input = { ...inputs };
  if (prompt !== "") input[config.promptKey] = prompt;
  return input;
}

export function applyInputPatch(inputs: ModelInputs, patch: Record<string, unknown>): ModelInputs {
  const result = { ...inputs };
  for (const [key, value] of Object.entries(patch)) {
    if (value === null) delete result[key];
    else result[key] = value;
  }
  return result;
}

export function sizePatchKeys(size: SizeSpec | undefined): string[] {
  const keys = new Set<string>();
  for (const option of size?.options ?? []) for (const key of Object.keys(option.patch)) keys.add(key);
  return [...keys];
}

const RATIO = /^(\d+(?:\.\d+)?):(\d+(?:\.\d+)?)$/;

/** A CSS aspect-ratio for the node's preview; "1 / 1" whenever the input does not name one. */
export function previewAspectRatio(config: ModelConfig | undefined, inputs: ModelInputs): string {
  const key = config?.previewAspectRatioKey;
  if (!key) return "1 / 1";
  const value = inputs[key];
  if (typeof value !== "string") return "1 / 1";
  const match = RATIO.exec(value.trim());
  return match ? `${match[1]} / ${match[2]}` : "1 / 1";
}
