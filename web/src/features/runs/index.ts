export {
  MISSING_FAL_KEY,
  createGenerationRuntime,
  type AutoSaveMeta,
  type AutoSaveResult,
  type GenerationRuntime,
  type GenerationRuntimeDeps,
} from "./generationRuntime";
export { NodeRunnerProvider, useNodeRunner } from "./NodeRunnerProvider";
export { EDGE_PULSE_MS, pulseEdgesFromNode } from "./edgePulse";
export { describeGenerationError } from "./generationErrors";
export { extractMediaUrl, joinTextOutput, looksLikeMediaUrl } from "./mediaUrls";
export {
  createFalService,
  falModelSearch,
  type FalService,
  type FalServiceOptions,
  type ModelSearchEntry,
  type ModelSearchPage,
  type ModelSearchQuery,
  type QueueRunOptions,
  type QueueStatusUpdate,
  type RunResult,
  type ValidationIssue,
} from "./falService";
export { FAL_MODEL_API_ORIGIN, FAL_QUEUE_ORIGIN, parseServiceOrigin } from "./falRouting";
export {
  acceptableResultUrl,
  canStartRun,
  createNodeRunner,
  runFailureText,
  type NodeRunner,
  type NodeRunnerDeps,
  type RunnerPageState,
  type RunWorkflow,
} from "./nodeRunner";
export { runnerPageState } from "./runnerPageState";
export {
  collectUpstreamInputs,
  effectivePrompt,
  portKeyForHandle,
  type ReferenceMediaType,
  type ReferencePreview,
  type UpstreamInput,
  type UpstreamInputs,
} from "./upstreamInputs";
export { prepareWiredMedia, REUPLOAD_NEEDED } from "./mediaValue";
export { textFromRunResult, textProgressForStatus } from "./textResult";
export { extractVoiceId, isVoiceCloningModel } from "./voiceCapture";
