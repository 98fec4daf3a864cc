// Between the generation nodes and the outside world: keeps the service client keyed, runs
// endpoints, uploads local media, and saves every result. Made once per page by
// createGenerationRuntime with everything it reaches outside itself, so nothing here is module state.
import { fileNameOfPath } from "../../core/mediaFiles";
import type { OutputType } from "../../core/models";
import { readLocalFile, saveGenerationResult, type SaveGenerationRequest, type SaveGenerationResponse } from "../../platform";
import type { GenerationRecord } from "../gallery";
import { createFalService, type FalService, type QueueRunOptions, type RunResult } from "./falService";
import { describeGenerationError } from "./generationErrors";

export const MISSING_FAL_KEY = "Fal.ai API key not configured";
const TOAST_MS = 2000;

export type AutoSaveMeta = { prompt?: string; modelId?: string; workflowSnapshot?: string };
export type AutoSaveResult = { generationId: string; filePath: string };

/** What the runtime needs from the rest of the page. */
export interface GenerationRuntimeDeps {
  /** The user's current key (read at each call, so a changed key takes effect at the next run). */
  falApiKey(): string | null | undefined;
  insertGeneration(record: GenerationRecord): Promise<void>;
  notifyGenerationSaved(): void;
  showSuccessToast(text: string, durationMs: number): void;
  /** The hosted service; a fresh one routed by the shell's settings by default. */
  fal?: FalService;
  saveGenerationResult?(req: SaveGenerationRequest): Promise<SaveGenerationResponse>;
  readLocalFile?(path: string): Promise<Uint8Array>;
  /** The folder the user chose for results, read at each save; null (or absent): the default folder. */
  outputFolder?(): string | null;
}

export interface GenerationRuntime {
  /** Hands the user's key to the service client when it changed; fails without a key. */
  configureModelService(): string;
  /** Runs one endpoint on the service's queue; a failure rejects with a one-line message. */
  runModelEndpoint(endpointId: string, input: Record<string, unknown>, options?: QueueRunOptions): Promise<RunResult>;
  /** A URL the service can fetch for a media value: web URLs as they are, local files uploaded once. */
  uploadLocalMedia(value: string): Promise<string>;
  /**
   * Saves a result through the back end, records it for the gallery, and tells the page. Never
   * rejects: a failure is logged and gives undefined.
   */
  autoSaveOutput(nodeId: string, outputUrl: string, mediaType: OutputType, meta?: AutoSaveMeta): Promise<AutoSaveResult | undefined>;
}

function capitalized(word: string): string {
  return word.charAt(0).toUpperCase() + word.slice(1);
}

export function createGenerationRuntime(deps: GenerationRuntimeDeps): GenerationRuntime {
  const fal = deps.fal ?? createFalService();
  const save = deps.saveGenerationResult ?? saveGenerationResult;
  const readFile = deps.readLocalFile ?? readLocalFile;
  let lastConfiguredKey: string | undefined;
  const uploadCache = new Map<string, string>();

  function configureModelService(): string {
    const key = deps.falApiKey();
    if (!key) throw new Error(MISSING_FAL_KEY);
    if (key !== lastConfiguredKey) {
      fal.setCredentials(key);
      lastConfiguredKey = key;
    }
    return key;
  }

  async function runModelEndpoint(endpointId: string, input: Record<string, unknown>, options: QueueRunOptions = {}): Promise<RunResult> {
    configureModelService();
    try {
      return await fal.queueRun(endpointId, input, { logs: options.logs ?? true, onQueueUpdate: options.onQueueUpdate });
    } catch (error) {
      const text = describeGenerationError(error);
      if (error instanceof Error && error.message === text) throw error;
      throw new Error(text);
    }
  }

  async function uploadLocalMedia(value: string): Promise<string> {
    if (value.startsWith("http://") || value.startsWith("https://")) return value;
    configureModelService();
    const cached = uploadCache.get(value);
    if (cached !== undefined) return cached;
    const bytes = await readFile(value);
    const url = await fal.storageUpload(bytes, fileNameOfPath(value));
    uploadCache.set(value, url);
    return url;
  }

  async function autoSaveOutput(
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
      const outputDir = deps.outputFolder?.() ?? null;
      const saved = await save({
        output_url: outputUrl,
        metadata: { prompt, model_id: modelId, workflow_snapshot: workflowSnapshot, media_type: mediaType },
        ...(outputDir !== null && { output_dir: outputDir }),
      });
      console.log(`[auto-save] Step 2: Saved to disk, id=${saved.generation_id}, path=${saved.file_path}`);
      await deps.insertGeneration({
        id: saved.generation_id,
        filePath: saved.file_path,
        prompt,
        modelId,
        workflowJson: workflowSnapshot,
        mediaType,
        createdAt: Date.now(),
      });
      console.log("[auto-save] Step 3: SQLite row inserted");
      deps.showSuccessToast(`${capitalized(mediaType)} Saved`, TOAST_MS);
      deps.notifyGenerationSaved();
      console.log("[auto-save] Step 4: GENERATION_COMPLETE emitted");
      return { generationId: saved.generation_id, filePath: saved.file_path };
    } catch (error) {
      console.warn(`[auto-save] Failed to save ${mediaType} output for node ${nodeId}:`, error);
      return undefined;
    }
  }

  return { configureModelService, runModelEndpoint, uploadLocalMedia, autoSaveOutput };
}
