// Bundled by the end-to-end tests and run inside the real window, so the runtime's own
// code meets the real bridge, back end and SQL plug-in, from the page's own origin. The
// tests may replace the runtime's dependencies through setRuntimeHooks (the key, in practice).
import { pageRuntimeDeps } from "../app/pageRunner";
import { createGenerationRuntime, type GenerationRuntimeDeps } from "../features/runs";

export { extractMediaUrl } from "../features/runs";
export { searchFalModels } from "../features/models";

let hooks: GenerationRuntimeDeps = pageRuntimeDeps;
const runtime = createGenerationRuntime({
  falApiKey: () => hooks.falApiKey(),
  outputFolder: () => hooks.outputFolder?.() ?? null,
  insertGeneration: (record) => hooks.insertGeneration(record),
  notifyGenerationSaved: () => hooks.notifyGenerationSaved(),
  showSuccessToast: (text, durationMs) => hooks.showSuccessToast(text, durationMs),
});

export function setRuntimeHooks(overrides: Partial<GenerationRuntimeDeps>): void {
  hooks = { ...hooks, ...overrides };
}
export const { runModelEndpoint, uploadLocalMedia, autoSaveOutput } = runtime;
