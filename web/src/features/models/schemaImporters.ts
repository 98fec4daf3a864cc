// Importing a model's schema as a ModelConfig and keeping it in the imported-config
// cache, from which config resolution serves it.
import { invoke } from "../../platform";
import { dynamicConfigHandle, foldPortKey, type ModelConfig, type ParameterSpec, type PortSpec } from "../../core/models";
import { convertFalSchema, convertReplicateSchema } from "../../core/models/convertSchema";
import type { ModelSearchEntry } from "../runs";
import { fetchFalModel } from "./modelSearch";
import { isSchema, member } from "../../core/models/openApiSchema";

type ConfigCache = Map<string, ModelConfig>;

export const falCacheKey = (endpointId: string) => `fal:${endpointId}`;
export const replicateCacheKey = (owner: string, name: string) => `${owner}/${name}`;

function documentOf(entry: ModelSearchEntry | undefined): Record<string, unknown> | undefined {
  return isSchema(entry?.openapi) ? entry.openapi : undefined;
}

export async function importFalModel(key: string, endpointId: string, cache: ConfigCache = dynamicConfigHandle): Promise<ModelConfig> {
  const cached = cache.get(falCacheKey(endpointId));
  if (cached) return cached;
  const entry = await fetchFalModel(key, endpointId, true);
  const doc = documentOf(entry);
  if (!entry || !doc) throw new Error(`No OpenAPI schema found for ${endpointId}`);
  if (Object.hasOwn(doc, "error")) {
    throw new Error(`OpenAPI expansion failed for ${endpointId}: ${JSON.stringify(doc.error)}`);
  }
  const config = convertFalSchema(doc, endpointId, entry.metadata?.display_name);
  cache.set(falCacheKey(endpointId), config);
  return config;
}

function mergePorts(...lists: PortSpec[][]): PortSpec[] {
  const seen = new Set<string>();
  const merged: PortSpec[] = [];
  for (const port of lists.flat()) {
    const fold = foldPortKey(port.key);
    if (seen.has(fold)) continue;
    seen.add(fold);
    merged.push(port.type === "text" ? { ...port } : { ...port, required: false });
  }
  return merged;
}

function mergeParameters(primary: ParameterSpec[], secondary: ParameterSpec[]): ParameterSpec[] {
  const keys = new Set(primary.map((p) => p.key));
  return [...primary, ...secondary.filter((p) => !keys.has(p.key))];
}

/** A curated model with a separate edit endpoint: both schemas joined under the curated entry. */
export async function importFalModelWithEdit(
  key: string,
  baseId: string,
  editId: string,
  curated: ModelConfig,
  cache: ConfigCache = dynamicConfigHandle,
): Promise<ModelConfig> {
  const cached = cache.get(falCacheKey(baseId));
  if (cached) return cached;
  const [baseEntry, editEntry] = await Promise.all([fetchFalModel(key, baseId, true), fetchFalModel(key, editId, true)]);
  const baseDoc = documentOf(baseEntry);
  const editDoc = documentOf(editEntry);
  const base = baseDoc && convertFalSchema(baseDoc, baseId, baseEntry?.metadata?.display_name);
  const edit = editDoc && convertFalSchema(editDoc, editId, editEntry?.metadata?.display_name);
  const primary = base ?? edit;
  const secondary = edit ?? base;
  if (!primary || !secondary) throw new Error(`No OpenAPI schema found for ${baseId} or ${editId}`);

  const config: ModelConfig = {
    ...primary,
    id: curated.id,
    label: curated.label,
    model: curated.model,
    ports: mergePorts(curated.ports, primary.ports, secondary.ports),
    parameters: mergeParameters(primary.parameters, secondary.parameters),
  };
  if (curated.editEndpoint !== undefined) config.editEndpoint = curated.editEndpoint;
  else delete config.editEndpoint;
  cache.set(falCacheKey(baseId), config);
  return config;
}

/** The back end answers with the service's JSON; accept it as a value or as its text. */
function jsonReply(reply: unknown): unknown {
  if (typeof reply !== "string") return reply;
  try {
    return JSON.parse(reply);
  } catch {
    return undefined;
  }
}

export async function importReplicateModel(
  replicateKey: string,
  owner: string,
  name: string,
  cache: ConfigCache = dynamicConfigHandle,
): Promise<ModelConfig> {
  const cacheKey = replicateCacheKey(owner, name);
  const cached = cache.get(cacheKey);
  if (cached) return cached;
  const model = jsonReply(await invoke("replicate_get_model", { req: { api_key: replicateKey, owner, name } }));
  const latest = member(model, "latest_version");
  const latestId = member(latest, "id");
  const version = typeof latestId === "string" && latestId ? latestId : "latest";
  let schema = member(latest, "openapi_schema");
  if (!isSchema(schema) && version !== "latest") {
    const reply = jsonReply(
      await invoke("replicate_get_model_version", { req: { api_key: replicateKey, owner, name, version_id: version } }),
    );
    schema = member(reply, "openapi_schema");
  }
  if (!isSchema(schema)) throw new Error(`No schema found for ${owner}/${name}`);
  const config = convertReplicateSchema(schema, owner, name, version);
  cache.set(cacheKey, config);
  return config;
}
