export {
  MISSING_FAL_KEY,
  createGenerationRuntime,
  type AutoSaveMeta,
  type AutoSaveResult,
  type GenerationRuntime,
  type GenerationRuntimeDeps,
} from "./generationRuntime";
export { GenerationRuntimeProvider, useGenerationRuntime } from "./GenerationRuntimeContext";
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
  type RunServices,
  type RunWorkflow,
} from "./runProcedure";
export { nodeRunnerFor, startNodeRun, type RunRuntime } from "./nodeRunner";
export { useRunRuntime } from "./useRunRuntime";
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
