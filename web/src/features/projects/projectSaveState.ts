// How the last write of the stored projects went. Every write of the projects value reports
// here, whoever caused it (the canvas's save, a run's end, the dashboard), so a failed write is
// never shown as saved and the stored value it could not replace is known to be the last good one.
import { create } from "zustand";
import type { WriteOutcome } from "../../platform";

export interface ProjectSaveState {
  /** Why the last write failed; null once a write succeeds. */
  failure: string | null;
}

export const useProjectSaveState = create<ProjectSaveState>()(() => ({ failure: null }));

export function recordProjectsWrite(outcome: WriteOutcome): void {
  const failure = outcome.ok ? null : outcome.reason;
  if (useProjectSaveState.getState().failure !== failure) useProjectSaveState.setState({ failure });
}
