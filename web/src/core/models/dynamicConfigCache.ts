// Configs made from imported schemas, kept for a day in local storage so a restart does not
// import every model again. Lifetime is checked only when the page starts; every write stamps
// all entries with the time of that write.
import type { ModelConfig } from "./types";
import { isRecord } from "../isRecord";
import { MAX_IMPORTED_INPUTS } from "./convertSchema";

/** A config stored before imports were bounded is imported again rather than drawn whole. */
const tooLarge = (config: Record<string, unknown>) =>
  [config.parameters, config.ports].some((list) => Array.isArray(list) && list.length > MAX_IMPORTED_INPUTS);

export const DYNAMIC_CONFIG_STORAGE_KEY = "tessaloom:dynamic-model-configs:v7";
export const DYNAMIC_CONFIG_LIFETIME_MS = 86_400_000;

export interface DynamicConfigEntry {
  config: ModelConfig;
  ts: number;
}

/** Where the cache keeps its entries: string values by key. */
export interface ConfigStorage {
  readItem(key: string): string | null;
  writeItem(key: string, value: string): unknown;
}

const NO_STORAGE: ConfigStorage = { readItem: () => null, writeItem: () => undefined };

/** A map whose `set` also rewrites the stored value; every other operation is in memory only. */
export class DynamicConfigCache extends Map<string, ModelConfig> {
  private storage: ConfigStorage;

  constructor(storage: ConfigStorage = NO_STORAGE, private readonly storageKey: string = DYNAMIC_CONFIG_STORAGE_KEY) {
    super();
    this.storage = storage;
  }

  /** Keeps the entries in this storage from now on (the page hands in its local storage at start). */
  useStorage(storage: ConfigStorage): void {
    this.storage = storage;
  }

  override set(key: string, config: ModelConfig): this {
    super.set(key, config);
    this.persist();
    return this;
  }

  /** Loads the stored entries younger than a day; stops quietly at the first malformed one. */
  load(now: number = Date.now()): void {
    try {
      const raw = this.storage.readItem(this.storageKey);
      if (raw === null) return;
      const stored: unknown = JSON.parse(raw);
      if (!isRecord(stored)) return;
      for (const [key, entry] of Object.entries(stored)) {
        if (!isRecord(entry) || !isRecord(entry.config) || typeof entry.ts !== "number") return;
        if (now - entry.ts < DYNAMIC_CONFIG_LIFETIME_MS && !tooLarge(entry.config)) super.set(key, entry.config as unknown as ModelConfig);
      }
    } catch {
      // Unreadable value: keep what was loaded so far.
    }
  }

  private persist(): void {
    const ts = Date.now();
    const stored: Record<string, DynamicConfigEntry> = {};
    for (const [key, config] of this) stored[key] = { config, ts };
    try {
      this.storage.writeItem(this.storageKey, JSON.stringify(stored));
    } catch (e) {
      // The cache only saves imports for the next start; in memory it stays right.
      console.error("[models] could not store the imported configs:", e);
    }
  }
}

/** The page's one cache; the importers write through it. Given its storage and loaded at page start. */
export const dynamicConfigHandle = new DynamicConfigCache();
