// What the generation runtime needs from the rest of the page: the user's key, the
// gallery's table, the saved-generation notification and the toast area. Wired to
// the page's stores by default; tests swap them.
import { notifyGenerationSaved } from "../gallery";
import { insertGeneration, type GenerationRecord } from "../gallery";
import { useSettingsStore } from "../settings";
import { toast } from "../../ui/toast";

export type { GenerationRecord };

export type RuntimeHooks = {
  falApiKey(): string | null | undefined;
  insertGeneration(record: GenerationRecord): Promise<void>;
  notifyGenerationSaved(): void;
  showSuccessToast(text: string, durationMs: number): void;
};

const defaults: RuntimeHooks = {
  falApiKey: () => useSettingsStore.getState().falApiKey,
  insertGeneration,
  notifyGenerationSaved,
  showSuccessToast: (text, durationMs) => {
    toast.success(text, { duration: durationMs });
  },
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
