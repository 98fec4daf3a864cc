// What the generation runtime needs from the rest of the page: the user's key, the
// gallery's table, the saved-generation notification and the toast area. Wired to
// the page's stores by default; tests swap them.
import { useSettingsStore } from "../stores/settingsStore";

export type GenerationRecord = {
  id: string;
  filePath: string;
  prompt: string;
  modelId: string;
  workflowJson: string;
  mediaType: string;
  createdAt: number;
};

export type RuntimeHooks = {
  falApiKey(): string | null | undefined;
  insertGeneration(record: GenerationRecord): Promise<void>;
  notifyGenerationSaved(): void;
  showSuccessToast(text: string, durationMs: number): void;
};

const missing = (what: string) => () => {
  throw new Error(`${what} is not wired`);
};

const defaults: RuntimeHooks = {
  falApiKey: () => useSettingsStore.getState().falApiKey,
  insertGeneration: async () => missing("insertGeneration")(),
  notifyGenerationSaved: missing("notifyGenerationSaved"),
  showSuccessToast: () => {},
};

let hooks: RuntimeHooks = defaults;

export function runtimeHooks(): RuntimeHooks {
  return hooks;
}

/** Replaces some of the hooks; returns a function that restores the previous ones. */
export function setRuntimeHooks(overrides: Partial<RuntimeHooks>): () => void {
  const previous = hooks;
  hooks = { ...hooks, ...overrides };
  return () => {
    hooks = previous;
  };
}
