// Node runs against the page's stores: one runner per generation runtime, wired to the open
// workflow, the settings and the voice library.
import { resolveModelConfig } from "../../core/models";
import { useWorkflowStore } from "../projects";
import { useSettingsStore } from "../settings";
import { useVoiceStore } from "../voices";
import { createNodeRunner, type NodeRunner, type RunServices } from "./runProcedure";

/** What a run needs of the generation runtime. */
export type RunRuntime = Pick<RunServices, "runModelEndpoint" | "uploadLocalMedia" | "autoSaveOutput">;

const runners = new WeakMap<RunRuntime, NodeRunner>();

export function nodeRunnerFor(runtime: RunRuntime): NodeRunner {
  let runner = runners.get(runtime);
  if (!runner) {
    runner = createNodeRunner({
      workflow: () => useWorkflowStore.getState(),
      subscribeWorkflow: (listener) => useWorkflowStore.subscribe(listener),
      falApiKey: () => useSettingsStore.getState().falApiKey,
      resolveConfig: (ref) => resolveModelConfig(ref),
      runModelEndpoint: (endpoint, input, options) => runtime.runModelEndpoint(endpoint, input, options),
      uploadLocalMedia: (value) => runtime.uploadLocalMedia(value),
      autoSaveOutput: (nodeId, url, mediaType, meta) => runtime.autoSaveOutput(nodeId, url, mediaType, meta),
      findVoiceName: (voiceId) => useVoiceStore.getState().findByVoiceId(voiceId)?.name ?? null,
    });
    runners.set(runtime, runner);
  }
  return runner;
}

/** Runs the node of the open workflow (the run button and Enter in the prompt call this). */
export function startNodeRun(runtime: RunRuntime, nodeId: string): Promise<void> {
  return nodeRunnerFor(runtime).startNodeRun(nodeId);
}
