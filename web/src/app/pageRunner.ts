// The page's one node runner and the generation runtime behind it, built once at the root: the
// runtime wired to the settings (the key and the output folder), the gallery (its table and the
// saved-generation notice) and the toast area; the runner to the page's stores.
import { insertGeneration, notifyGenerationSaved } from "../features/gallery";
import {
  createGenerationRuntime,
  createNodeRunner,
  runnerPageState,
  type GenerationRuntime,
  type GenerationRuntimeDeps,
  type NodeRunner,
} from "../features/runs";
import { chosenOutputFolder, useSettingsStore } from "../features/settings";
import { toast } from "../ui/toast";

export const pageRuntimeDeps: GenerationRuntimeDeps = {
  falApiKey: () => useSettingsStore.getState().falApiKey,
  outputFolder: () => chosenOutputFolder(useSettingsStore.getState().outputDirectory),
  insertGeneration,
  notifyGenerationSaved,
  showSuccessToast: (text, durationMs) => {
    toast.success(text, { duration: durationMs });
  },
};

export function createPageRunner(runtime: GenerationRuntime = createGenerationRuntime(pageRuntimeDeps)): NodeRunner {
  return createNodeRunner({ ...runnerPageState, ...runtime });
}
