// The run of one generation node: gathers its prompt, parameters and wired values as they
// stand at the start, uploads local media, picks the endpoint, runs it, writes the result into
// the node and saves it. Everything outside (the open workflow, the generation runtime, the
// voice library) comes in through `NodeRunnerDeps`, so tests drive a run without a window.
import type {
  GenerationNodeData,
  NodeDataPatch,
  RunCancelHandle,
  WorkflowEdge,
  WorkflowNode,
} from "../../core/graph";
import {
  buildModelInput,
  modelIdOf,
  type ModelConfig,
  type ModelInputs,
  type ModelRef,
  type OutputType,
  type PortSpec,
} from "../../core/models";
import type { QueueStatusUpdate, RunResult } from "./falService";
import { MISSING_FAL_KEY, type AutoSaveMeta, type GenerationRuntime } from "./generationRuntime";
import { extractMediaUrl } from "./mediaUrls";
import { prepareWiredMedia } from "./mediaValue";
import { textFromRunResult, textProgressForStatus } from "./textResult";
import { collectUpstreamInputs, effectivePrompt, type UpstreamInputs } from "./upstreamInputs";
import { extractVoiceId, isVoiceCloningModel } from "./voiceCapture";
import { pulseEdgesFromNode } from "./edgePulse";
import { isRecord } from "../../core/isRecord";

export const EMPTY_WIRED_PROMPT = "Connected text node is empty";
export const EMPTY_PROMPT = "Please enter a prompt";
export const GENERATION_FAILED = "Generation failed";
export const ROUTER_ENDPOINT = "openrouter/router";

/** The open workflow as a run sees it: the workflow store's state and actions. */
export interface RunWorkflow {
  id: string;
  nodes: WorkflowNode[];
  edges: WorkflowEdge[];
  abortControllers: Record<string, RunCancelHandle>;
  updateNode(nodeId: string, patch: NodeDataPatch): void;
  setNodeAbortController(nodeId: string, handle: RunCancelHandle | null): void;
  setEdgePulse(nodeId: string, pulse: boolean): void;
}

/** The page's state a run reads and writes. */
export interface RunnerPageState {
  workflow(): RunWorkflow;
  /** Called on every change of the open workflow; returns the unsubscribe. */
  subscribeWorkflow(listener: () => void): () => void;
  falApiKey(): string | null | undefined;
  resolveConfig(ref: ModelRef): ModelConfig | undefined;
  /** Name of the saved voice with this id, if any. */
  findVoiceName(voiceId: string): string | null;
  /** A text result was saved to this file, which holds exactly the text. */
  textSaved?(filePath: string, text: string): void;
  /**
   * A run has ended in this workflow (its result written and auto-saved, or its failure
   * written): store it now, so a result the user was told about does not wait for a debounce.
   */
  runEnded?(workflowId: string): void;
}

/** What a run needs: the page's state and the generation runtime's calls to the service. */
export type NodeRunnerDeps = RunnerPageState & Pick<GenerationRuntime, "runModelEndpoint" | "uploadLocalMedia" | "autoSaveOutput">;

const MEDIA_TYPE: Record<GenerationNodeData["kind"], OutputType> = {
  ImageNode: "image",
  VideoNode: "video",
  TextNode: "text",
  AudioNode: "audio",
};

function hasPromptPort(config: ModelConfig | undefined): boolean {
  return config?.ports.some((p) => p.key === "prompt") ?? false;
}

/** The run button's rule: a key, not running, and a prompt when the model asks for one. */
export function canStartRun(
  data: GenerationNodeData,
  config: ModelConfig | undefined,
  upstream: UpstreamInputs,
  falApiKey: string | null | undefined,
): boolean {
  if (!falApiKey || data.runState === "running") return false;
  return !hasPromptPort(config) || effectivePrompt(data.inputs, upstream.byPort).trim() !== "";
}

/** A failure as the node shows it: an error's message, a plain text as itself. */
export function runFailureText(failure: unknown): string {
  if (failure instanceof Error) return failure.message.trim() ? failure.message : GENERATION_FAILED;
  if (typeof failure === "string" && failure.trim()) return failure;
  return GENERATION_FAILED;
}

/** Model results are outside input: only web and data URLs are shown and saved. */
export function acceptableResultUrl(url: string | undefined): string | null {
  if (!url) return null;
  return url.startsWith("https://") || url.startsWith("http://") || url.startsWith("data:") ? url : null;
}

function imageProgress(update: QueueStatusUpdate): number | undefined {
  return update.status === "IN_PROGRESS" ? 0.5 : undefined;
}

function findMediaPort(key: string, config: ModelConfig | undefined, textPorts: ReadonlySet<string>): PortSpec | undefined {
  if (!config) return undefined;
  const exact = config.ports.find((p) => p.key === key);
  if (exact) return exact;
  const media = config.ports.filter((p) => !textPorts.has(p.key));
  const near = media.find((p) => p.key.startsWith(key) || key.startsWith(p.key));
  if (near) return near;
  return media.length === 1 ? media[0] : undefined;
}

/** The router takes image and video lists and one audio. */
function normaliseRouterMedia(input: ModelInputs): void {
  for (const [list, single] of [
    ["image_urls", "image_url"],
    ["video_urls", "video_url"],
  ] as const) {
    const value = input[list] ?? input[single];
    delete input[single];
    delete input[list];
    if (value === undefined || value === null) continue;
    const items = Array.isArray(value) ? value : [value];
    if (items.length > 0) input[list] = items;
  }
  const audio = input.audio_url ?? input.audio_urls;
  delete input.audio_urls;
  delete input.audio_url;
  const first = Array.isArray(audio) ? audio[0] : audio;
  if (first !== undefined && first !== null) input.audio_url = first;
}

function chooseEndpoint(
  data: GenerationNodeData,
  config: ModelConfig | undefined,
  mediaKeys: ReadonlySet<string>,
): string {
  const fallback = modelIdOf(data.model);
  const edit = mediaKeys.size > 0 && config?.editEndpoint ? config.editEndpoint : undefined;
  switch (data.kind) {
    case "ImageNode":
    case "AudioNode":
      return edit ?? fallback;
    case "VideoNode":
      if (mediaKeys.has("video_url") && config?.videoEndpoint) return config.videoEndpoint;
      return edit ?? fallback;
    case "TextNode": {
      if (!config?.routerModel) return fallback;
      const wired = (...keys: string[]) => keys.some((k) => mediaKeys.has(k));
      if (wired("video_url", "video_urls") && config.videoEndpoint) return config.videoEndpoint;
      if (wired("image_url", "image_urls") && config.visionEndpoint) return config.visionEndpoint;
      if (wired("audio_url", "audio_urls") && config.audioEndpoint) return config.audioEndpoint;
      return ROUTER_ENDPOINT;
    }
  }
}

/**
 * The node's data when it can run: a generation kind with a model. Stored data is outside
 * input, so inputs that are not an object count as none.
 */
function runnableData(node: WorkflowNode | undefined): GenerationNodeData | undefined {
  const data = node?.data as unknown;
  if (!node || !isRecord(data) || !Object.hasOwn(MEDIA_TYPE, node.type) || !isRecord(data.model)) return undefined;
  return { ...data, kind: node.type, inputs: isRecord(data.inputs) ? data.inputs : {} } as GenerationNodeData;
}

/** Everything a run decides from, read once when it starts. */
interface RunSnapshot {
  workflowId: string;
  nodeId: string;
  data: GenerationNodeData;
  config: ModelConfig | undefined;
  upstream: UpstreamInputs;
  prompt: string;
}

export interface NodeRunner {
  /** Runs the node of the open workflow (the run button and Enter in the prompt call this). */
  startNodeRun(nodeId: string): Promise<void>;
}

export function createNodeRunner(services: NodeRunnerDeps): NodeRunner {
  // The newest run of each node (by workflow and node id); an older run's late auto-save
  // must not overwrite what a newer run wrote.
  const newestRun = new Map<string, symbol>();

  async function startNodeRun(nodeId: string): Promise<void> {
    const wf = services.workflow();
    const data = runnableData(wf.nodes.find((n) => n.id === nodeId));
    if (!data) return;
    const workflowId = wf.id;

    if (!services.falApiKey()) {
      wf.updateNode(nodeId, { runState: "error", errorMessage: MISSING_FAL_KEY });
      return;
    }
    const config = services.resolveConfig(data.model);
    const upstream = collectUpstreamInputs(nodeId, config?.ports, wf.nodes, wf.edges);
    const prompt = effectivePrompt(data.inputs, upstream.byPort).trim();
    if ((config === undefined || hasPromptPort(config)) && prompt === "") {
      const wiredPrompt = upstream.byPort.has("prompt");
      wf.updateNode(nodeId, { runState: "error", errorMessage: wiredPrompt ? EMPTY_WIRED_PROMPT : EMPTY_PROMPT });
      return;
    }
    await run({ workflowId, nodeId, data, config, upstream, prompt });
  }

  async function run(snap: RunSnapshot): Promise<void> {
    const { workflowId, nodeId, data, config } = snap;
    const runKey = `${workflowId}\u0000${nodeId}`;
    const token = Symbol(nodeId);
    newestRun.set(runKey, token);
    const handle: RunCancelHandle = new AbortController();

    // Writes go only to the workflow the run started in, and stop for good once another
    // workflow was opened (duplicated projects share node ids).
    let left = false;
    const unsubscribe = services.subscribeWorkflow(() => {
      if (services.workflow().id !== workflowId) left = true;
    });
    const write = (patch: NodeDataPatch) => {
      if (left || services.workflow().id !== workflowId) {
        left = true;
        return;
      }
      services.workflow().updateNode(nodeId, patch);
    };
    const pulse = () => {
      if (!left && services.workflow().id === workflowId) pulseEdgesFromNode(services.workflow, nodeId);
    };
    const cancelled = () => handle.signal.aborted;
    const ended = () => {
      if (!left && services.workflow().id === workflowId) services.runEnded?.(workflowId);
    };

    const startPatch: NodeDataPatch = { runState: "running", progress: 0, errorMessage: null, lastSavedPath: null };
    const voiceCloning = data.kind === "AudioNode" && isVoiceCloningModel(data.model);
    if (voiceCloning) Object.assign(startPatch, { voiceId: null, voiceName: null });
    write(startPatch);
    services.workflow().setNodeAbortController(nodeId, handle);

    try {
      const input = await buildInput(snap);
      const endpoint = chooseEndpoint(data, config, input.mediaKeys);
      const progressFor = data.kind === "TextNode" ? (u: QueueStatusUpdate) => textProgressForStatus(u.status) : imageProgress;
      const result = await services.runModelEndpoint(endpoint, input.values, {
        logs: true,
        onQueueUpdate: (update) => {
          if (cancelled()) return;
          const progress = progressFor(update);
          write(progress === undefined ? { runState: "running" } : { runState: "running", progress });
        },
      });
      if (cancelled()) return;
      finish(snap, result, token, runKey, write, pulse).then(ended, ended);
    } catch (failure) {
      if (cancelled()) return;
      write({ runState: "error", errorMessage: runFailureText(failure) });
      ended();
    } finally {
      unsubscribe();
      const current = services.workflow();
      if (current.id === workflowId && current.abortControllers[nodeId] === handle) {
        current.setNodeAbortController(nodeId, null);
      }
    }
  }

  async function buildInput(snap: RunSnapshot): Promise<{ values: ModelInputs; mediaKeys: Set<string> }> {
    const { data, config, upstream, prompt } = snap;
    const textPorts = new Set(config ? config.ports.filter((p) => p.type === "text").map((p) => p.key) : ["prompt"]);

    const media: [string, unknown][] = [];
    const pending: Promise<void>[] = [];
    for (const [key, wired] of upstream.byPort) {
      if (textPorts.has(key)) continue;
      const port = findMediaPort(key, config, textPorts);
      const slot: [string, unknown] = [port?.key ?? key, undefined];
      media.push(slot);
      pending.push(
        Promise.all(wired.map((w) => prepareWiredMedia(w.url, services.uploadLocalMedia))).then((urls) => {
          slot[1] = port?.array ? urls : urls[0];
        }),
      );
    }
    await Promise.all(pending);

    const values: ModelInputs = config
      ? buildModelInput(config, data.inputs ?? {}, prompt)
      : { ...(data.inputs ?? {}), prompt };
    const routerModel = data.kind === "TextNode" ? config?.routerModel : undefined;
    if (routerModel) {
      values.model = routerModel;
      values.reasoning = true;
    }
    for (const key of textPorts) {
      if (key === "prompt") continue;
      const wired = upstream.byPort.get(key)?.[0]?.url;
      if (wired) values[key] = wired;
    }
    const mediaKeys = new Set<string>();
    for (const [key, value] of media) {
      values[key] = value;
      mediaKeys.add(key);
    }
    if (routerModel) normaliseRouterMedia(values);
    return { values, mediaKeys };
  }

  /** Writes the result; the promise settles once its auto-save (started, not awaited) is done. */
  function finish(
    snap: RunSnapshot,
    result: RunResult,
    token: symbol,
    runKey: string,
    write: (patch: NodeDataPatch) => void,
    pulse: () => void,
  ): Promise<void> {
    const { nodeId, data, prompt } = snap;
    const meta: AutoSaveMeta = { prompt, modelId: modelIdOf(data.model) };
    const mediaType = MEDIA_TYPE[data.kind];
    const stillNewest = () => newestRun.get(runKey) === token;

    if (data.kind === "TextNode") {
      const text = textFromRunResult(result);
      write({ text, textFile: undefined, runState: "success", progress: 1 });
      pulse();
      if (!text) return Promise.resolve();
      return services.autoSaveOutput(nodeId, text, mediaType, meta).then((saved) => {
        if (saved) services.textSaved?.(saved.filePath, text);
        if (saved && stillNewest()) write({ lastSavedPath: saved.filePath });
      });
    }

    const url = acceptableResultUrl(extractMediaUrl(result));
    const patch: NodeDataPatch = { lastOutputUrl: url, runState: "success", progress: 1 };
    if (data.kind === "AudioNode") {
      const voiceId = isVoiceCloningModel(data.model) ? (extractVoiceId(result) ?? null) : null;
      patch.voiceId = voiceId;
      patch.voiceName = voiceId ? services.findVoiceName(voiceId) : null;
    }
    write(patch);
    pulse();
    if (!url) return Promise.resolve();
    return services.autoSaveOutput(nodeId, url, mediaType, meta).then((saved) => {
      if (saved && stillNewest()) write({ lastSavedPath: saved.filePath, lastOutputUrl: saved.filePath });
    });
  }

  return { startNodeRun };
}
