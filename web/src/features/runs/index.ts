export {
  MISSING_FAL_KEY,
  autoSaveOutput,
  configureModelService,
  runModelEndpoint,
  uploadLocalMedia,
  type AutoSaveMeta,
  type AutoSaveResult,
} from "./generationRuntime";
export { setRuntimeHooks, type RuntimeHooks } from "./runtimeHooks";
export { describeGenerationError } from "./generationErrors";
export { extractMediaUrl, joinTextOutput, looksLikeMediaUrl, toDisplayUrl } from "./mediaUrls";
export {
  falModelSearch,
  falQueueRun,
  falStorageUpload,
  resetFalServiceForTests,
  setFalCredentials,
  type ModelSearchEntry,
  type ModelSearchPage,
  type ModelSearchQuery,
  type QueueRunOptions,
  type QueueStatusUpdate,
  type RunResult,
  type ValidationIssue,
} from "./falService";
export { FAL_MODEL_API_ORIGIN, FAL_QUEUE_ORIGIN, parseServiceOrigin } from "./falRouting";
