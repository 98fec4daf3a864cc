// The runtime that node views hand to their runs.
import { autoSaveOutput, runModelEndpoint, uploadLocalMedia } from "./generationRuntime";
import type { RunRuntime } from "./nodeRunner";

const moduleRuntime: RunRuntime = { runModelEndpoint, uploadLocalMedia, autoSaveOutput };

export function useRunRuntime(): RunRuntime {
  return moduleRuntime;
}
