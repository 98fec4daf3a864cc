// Between the generation nodes and the outside world: keeps the service client
// keyed, runs endpoints, uploads local media, and saves every result.
import type { OutputType } from "../../core/models";
import { readLocalFile, saveGenerationResult } from "../../platform/backendCalls";
import { falQueueRun, falStorageUpload, setFalCredentials, type QueueRunOptions, type RunResult } from "./falService";
import { describeGenerationError } from "./generationErrors";
import { runtimeHooks } from "./runtimeHooks";

export const MISSING_FAL_KEY = "Fal.ai API key not configured";
const TOAST_MS = 2000;

export type AutoSaveMeta = { prompt?: string; modelId?: string; workflowSnapshot?: string };
export type AutoSaveResult = { generationId: string; filePath: string };

let lastConfiguredKey: string | undefined;
const uploadCache = new Map<string, string>();

/** Hands the user's key to the service client when it changed; fails without a key. */
export function configureModelService(): string {
  const key = runtimeHooks().falApiKey();
  if (!key) throw new Error(MISSING_FAL_KEY);
  if (key !== lastConfiguredKey) {
    setFalCredentials(key);
    lastConfiguredKey = key;
  }
  return key;
}

/** Runs one endpoint on the service's queue; a failure rejects with a one-line message. */
export async function runModelEndpoint(
  endpointId: string,
  input: Record<string, unknown>,
  options: QueueRunOptions = {},
): Promise<RunResult> {
  configureModelService();
  try {
    return await falQueueRun(endpointId, input, { logs: options.logs ?? true, onQueueUpdate: options.onQueueUpdate });
  } catch (error) {
    const text = describeGenerationError(error);
    if (error instanceof Error && error.message === text) throw error;
    throw new Error(text);
  }
}

/** A URL the service can fetch for a media value: web URLs as they are, local files uploaded once. */
export async function uploadLocalMedia(value: string): Promise<string> {
  if (value.startsWith("http://") || value.startsWith("https://")) return value;
  configureModelService();
  const cached = uploadCache.get(value);
  if (cached !== undefined) return cached;
  const bytes = await readLocalFile(value);
  const fileName = value.slice(Math.max(value.lastIndexOf("/"), value.lastIndexOf("\\")) + 1);
  const url = await falStorageUpload(bytes, fileName);
  uploadCache.set(value, url);
  return url;
}

function capitalized(word: string): string {
  return word.charAt(0).toUpperCase() + word.slice(1);
}

/**
 * Saves a result through the back end, records it for the gallery, and tells the
 * page. Never rejects: a failure is logged and gives undefined.
 */
export async function autoSaveOutput(
  nodeId: string,
  outputUrl: string,
  mediaType: OutputType,
  meta: AutoSaveMeta = {},
): Promise<AutoSaveResult | undefined> {
  console.log(
    `[auto-save] Step 1: Calling save_generation_result for node ${nodeId}, mediaType=${mediaType}, url=${outputUrl.slice(0, 80)}...`,
  );
  try {
    const prompt = meta.prompt ?? "";
    const modelId = meta.modelId ?? "";
    const workflowSnapshot = meta.workflowSnapshot ?? "{}";
    const saved = await saveGenerationResult({
      output_url: outputUrl,
      metadata: { prompt, model_id: modelId, workflow_snapshot: workflowSnapshot, media_type: mediaType },
    });
    console.log(`[auto-save] Step 2: Saved to disk, id=${saved.generation_id}, path=${saved.file_path}`);
    const hooks = runtimeHooks();
    await hooks.insertGeneration({
      id: saved.generation_id,
      filePath: saved.file_path,
      prompt,
      modelId,
      workflowJson: workflowSnapshot,
      mediaType,
      createdAt: Date.now(),
    });
    console.log("[auto-save] Step 3: SQLite row inserted");
    hooks.showSuccessToast(`${capitalized(mediaType)} Saved`, TOAST_MS);
    hooks.notifyGenerationSaved();
    console.log("[auto-save] Step 4: GENERATION_COMPLETE emitted");
    return { generationId: saved.generation_id, filePath: saved.file_path };
  } catch (error) {
    console.warn(`[auto-save] Failed to save ${mediaType} output for node ${nodeId}:`, error);
    return undefined;
  }
}

/** Test seam: forget the configured key and the upload cache. */
export function resetGenerationRuntimeForTests(): void {
  lastConfiguredKey = undefined;
  uploadCache.clear();
}
