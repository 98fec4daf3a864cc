// Naming models: the two reference forms, their texts in caches and menus, and comparisons.
import type { ModelConfig, ModelChoice, ModelProvider, ModelRef, ProviderModelRef, ReplicateOwnerRef } from "./types";

export function isProviderRef(ref: ModelRef): ref is ProviderModelRef {
  return "provider" in ref;
}

export function providerOf(ref: ModelRef): ModelProvider {
  return isProviderRef(ref) ? ref.provider : "replicate";
}

export function modelIdOf(ref: ModelRef): string {
  return isProviderRef(ref) ? ref.id : `${ref.owner}/${ref.name}`;
}

export function versionOf(ref: ModelRef): string | undefined {
  return ref.version;
}

/** Key of a model in the dynamic config cache. */
export function modelCacheKey(ref: ModelRef): string {
  const provider = providerOf(ref);
  if (provider === "replicate") return `replicate:${modelIdOf(ref)}:${versionOf(ref) || "latest"}`;
  return `${provider}:${modelIdOf(ref)}`;
}

/** The form of a reference in menus. */
export function toModelSelectValue(ref: ModelRef): string {
  if (!isProviderRef(ref)) return `${ref.owner}/${ref.name}:${ref.version}`;
  if (ref.provider === "fal") return `fal:${ref.id}`;
  return `${ref.id}:${ref.version || "latest"}`;
}

export function toReplicateOwnerRef(ref: ModelRef): ReplicateOwnerRef | undefined {
  if (!isProviderRef(ref)) return ref;
  if (ref.provider !== "replicate") return undefined;
  const [owner = "", name = ""] = ref.id.split("/");
  if (!owner || !name) return undefined;
  return { owner, name, version: ref.version || "latest" };
}

export function sameModel(a: ModelRef, b: ModelRef): boolean {
  return providerOf(a) === providerOf(b) && modelIdOf(a) === modelIdOf(b);
}

export function sameModelVersion(a: ModelRef, b: ModelRef): boolean {
  return sameModel(a, b) && (versionOf(a) || "latest") === (versionOf(b) || "latest");
}

/** The entry with the same model and version, else the first with the same model. */
export function findCuratedModel<T extends ModelConfig | ModelChoice>(list: readonly T[], ref: ModelRef): T | undefined {
  return list.find((entry) => sameModelVersion(entry.model, ref)) ?? list.find((entry) => sameModel(entry.model, ref));
}

// owner: no "/" or blank; name: no ":" or blank (may hold "/"); version: no blank.
const REPLICATE_TEXT = /^([^/\s]+)\/([^:\s]+)(?::(\S+))?$/;

function parseReplicateText(text: string): ModelRef | undefined {
  const match = REPLICATE_TEXT.exec(text);
  if (!match) return undefined;
  const [, owner, name, version] = match;
  return { provider: "replicate", id: `${owner}/${name}`, version: version?.trim() || "latest" };
}

export function parseModelSelectValue(value: string): ModelRef | undefined {
  const text = value.trim();
  if (!text) return undefined;
  if (text.startsWith("fal:")) {
    const id = text.slice(4).trim();
    return id ? { provider: "fal", id } : undefined;
  }
  if (text.startsWith("replicate:")) return parseReplicateText(text.slice("replicate:".length).trim());
  return parseReplicateText(text);
}
