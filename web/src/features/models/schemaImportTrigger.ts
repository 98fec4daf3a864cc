// Imports the schema of a model whose config has no parameters yet, once per view
// and model, and tells the view when an import it started has landed.
import {
  allCuratedModels,
  modelCacheKey,
  modelIdOf,
  providerOf,
  resolveModelConfig,
  sameModel,
  toReplicateOwnerRef,
  type ModelRef,
} from "../../core/models";
import { importFalModel, importFalModelWithEdit, importReplicateModel } from "./schemaImporters";

export type SchemaKeys = { falApiKey?: string | null; replicateApiKey?: string | null };

export class SchemaImportTrigger {
  private handledKey: string | undefined;
  // Bumped on every run and on dispose, so an import finishing late knows it is stale.
  private round = 0;

  constructor(private readonly onImported: () => void) {}

  /** Call whenever the model reference or one of the keys changes. */
  run(ref: ModelRef, keys: SchemaKeys): void {
    const round = ++this.round;
    const cacheKey = modelCacheKey(ref);
    const config = resolveModelConfig(ref);
    if (config && config.parameters.length > 0) {
      this.handledKey = cacheKey;
      return;
    }
    if (cacheKey === this.handledKey) return;

    const provider = providerOf(ref);
    if (provider === "fal") {
      this.handledKey = cacheKey;
      if (!keys.falApiKey) return;
      const id = modelIdOf(ref);
      const curated = allCuratedModels.find((entry) => sameModel(entry.model, ref));
      const started = curated?.editEndpoint
        ? importFalModelWithEdit(keys.falApiKey, id, curated.editEndpoint, curated)
        : importFalModel(keys.falApiKey, id);
      this.follow(started, round, "Failed to fetch Fal model schema:");
      return;
    }
    if (provider !== "replicate") return;
    const owner = toReplicateOwnerRef(ref);
    // Without a key nothing is remembered, so the import starts once a key arrives.
    if (!owner || !keys.replicateApiKey) return;
    this.handledKey = cacheKey;
    this.follow(importReplicateModel(keys.replicateApiKey, owner.owner, owner.name), round, "Failed to fetch model schema:");
  }

  /** The view is gone: imports still running keep their cache entry but tell nobody. */
  dispose(): void {
    this.round++;
  }

  private follow(started: Promise<unknown>, round: number, failurePrefix: string): void {
    started.then(
      () => {
        if (round === this.round) this.onImported();
      },
      (error: unknown) => console.warn(failurePrefix, error),
    );
  }
}
