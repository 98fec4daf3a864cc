// The page's own stores as a run sees them: the open workflow, the user's key, the model
// configs and the voice library.
import { resolveModelConfig } from "../../core/models";
import { rememberFileText, useWorkflowStore, writeWorkflowIfOpen } from "../projects";
import { useSettingsStore } from "../settings";
import { useVoiceStore } from "../voices";
import type { RunnerPageState } from "./nodeRunner";

export const runnerPageState: RunnerPageState = {
  workflow: () => useWorkflowStore.getState(),
  subscribeWorkflow: (listener) => useWorkflowStore.subscribe(listener),
  falApiKey: () => useSettingsStore.getState().falApiKey,
  resolveConfig: (ref) => resolveModelConfig(ref),
  findVoiceName: (voiceId) => useVoiceStore.getState().findByVoiceId(voiceId)?.name ?? null,
  // The workflow may then store a long text as that file.
  textSaved: rememberFileText,
  runEnded: writeWorkflowIfOpen,
};
