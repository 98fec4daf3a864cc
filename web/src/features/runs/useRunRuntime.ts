// The runtime that node views hand to their runs: the page's one generation runtime.
import { useGenerationRuntime } from "./GenerationRuntimeContext";
import type { RunRuntime } from "./nodeRunner";

export function useRunRuntime(): RunRuntime {
  return useGenerationRuntime();
}
