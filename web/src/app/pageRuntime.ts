// The page's one generation runtime, wired to the settings (the key), the gallery (its table and
// the saved-generation notice) and the toast area.
import { insertGeneration, notifyGenerationSaved } from "../features/gallery";
import { createGenerationRuntime, type GenerationRuntime } from "../features/runs";
import { useSettingsStore } from "../features/settings";
import { toast } from "../ui/toast";

export function createPageRuntime(): GenerationRuntime {
  return createGenerationRuntime({
    falApiKey: () => useSettingsStore.getState().falApiKey,
    insertGeneration,
    notifyGenerationSaved,
    showSuccessToast: (text, durationMs) => {
      toast.success(text, { duration: durationMs });
    },
  });
}
