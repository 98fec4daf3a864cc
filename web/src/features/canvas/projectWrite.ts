// The canvas's write of the open workflow, timed for the benchmark.
import type { WriteOutcome } from "../../platform";
import { isProjectListed, projectRecord, writeOpenWorkflow as storeOpenWorkflow } from "../projects";

export { isProjectListed, projectRecord };

export const SAVE_MEASURE = "tessaloom:project-save";

/** Serialises and stores the whole project list (the benchmark reads the measure). */
export function writeOpenWorkflow(): WriteOutcome {
  const start = performance.now();
  const outcome = storeOpenWorkflow();
  try {
    performance.measure(SAVE_MEASURE, { start, end: performance.now() });
  } catch {
    // Timing is only for the benchmark.
  }
  return outcome;
}
