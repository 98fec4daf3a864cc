import { beforeEach, describe, expect, it, vi } from "vitest";
import { type GenerationNodeData, type NodeData, type WorkflowEdge, type WorkflowNode } from "../../core/graph";
import { resolveModelConfig, type ModelInputs, type ModelRef } from "../../core/models";
import { useWorkflowStore } from "../projects";
import type { AutoSaveResult } from "./generationRuntime";
import type { QueueRunOptions, RunResult } from "./falService";
import { createNodeRunner, type NodeRunnerDeps } from "./nodeRunner";
import { runnerPageState } from "./runnerPageState";
import { deferred, makeEdge, makeNode } from "../../test/builders";

type Call = { endpoint: string; input: ModelInputs; options: QueueRunOptions; result: ReturnType<typeof deferred<RunResult>> };

/** A fake runtime whose every run and save waits until the test settles it. */
function fakeServices(overrides: Partial<NodeRunnerDeps> = {}) {
  const calls: Call[] = [];
  const saves: { nodeId: string; url: string; mediaType: string; meta: unknown; done: ReturnType<typeof deferred<AutoSaveResult | undefined>> }[] = [];
  const uploads: string[] = [];
  let key: string | null = "test-key";
  const services: NodeRunnerDeps = {
    ...runnerPageState,
    falApiKey: () => key,
    resolveConfig: (ref) => resolveModelConfig(ref, new Map()),
    uploadLocalMedia: async (value) => {
      uploads.push(value);
      return `https://storage.test/${value.split("/").pop()}`;
    },
    runModelEndpoint: (endpoint, input, options = {}) => {
      const result = deferred<RunResult>();
      calls.push({ endpoint, input, options, result });
      return result.promise;
    },
    autoSaveOutput: (nodeId, url, mediaType, meta) => {
      const done = deferred<AutoSaveResult | undefined>();
      saves.push({ nodeId, url, mediaType, meta, done });
      return done.promise;
    },
    findVoiceName: (voiceId) => (voiceId === "known-voice" ? "Narrator" : null),
    ...overrides,
  };
  return { services, calls, saves, uploads, setKey: (k: string | null) => (key = k) };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

const edge = (source: string, target: string, handle: string | null, id = `${source}->${target}:${handle}`) =>
  makeEdge(source, target, { id, targetHandle: handle, data: { portType: null } });

function load(nodes: WorkflowNode[], edges: WorkflowEdge[] = [], id = "wf-1") {
  useWorkflowStore.getState().loadWorkflow(id, "Test", nodes, edges);
}

const dataOf = (id: string) => useWorkflowStore.getState().nodes.find((n) => n.id === id)!.data as GenerationNodeData & Record<string, unknown>;

const fal = (id: string): ModelRef => ({ provider: "fal", id });
const upload = (id: string, mediaUrl: string, outputType: "image" | "video" | "audio" = "image") =>
  makeNode(id, "MediaUploadNode", { mediaUrl, outputType, title: `Upload ${id}` } as Partial<NodeData>);
const textSource = (id: string, text: string) => makeNode(id, "TextNode", { text, textInputMode: true } as Partial<NodeData>);

beforeEach(() => {
  load([]);
  vi.useRealTimers();
});

describe("endpoint and input by kind and wiring", () => {
  const cases: {
    name: string;
    target: WorkflowNode;
    sources: WorkflowNode[];
    edges: WorkflowEdge[];
    endpoint: string;
    input: ModelInputs;
  }[] = [
    {
      name: "an image node with nothing wired runs the model's own endpoint",
      target: makeNode("n", "ImageNode", { inputs: { prompt: " a fox " } }),
      sources: [],
      edges: [],
      endpoint: "fal-ai/nano-banana-pro",
      input: { prompt: "a fox" },
    },
    {
      name: "an image wired into a list port goes to the edit endpoint as a list of uploaded URLs",
      target: makeNode("n", "ImageNode", { inputs: { prompt: "edit", num_images: 2 } }),
      sources: [upload("a", "/tmp/a.png"), upload("b", "https://cdn.test/b.png")],
      edges: [edge("a", "n", "port:image_urls"), edge("b", "n", "port:image_urls")],
      endpoint: "fal-ai/nano-banana-pro/edit",
      input: { prompt: "edit", num_images: 2, image_urls: ["https://storage.test/a.png", "https://cdn.test/b.png"] },
    },
    {
      name: "a data: value passes unchanged, and a handle naming no port goes to the only media port",
      target: makeNode("n", "ImageNode", { model: fal("xai/grok-imagine-image"), inputs: { prompt: "p" } }),
      sources: [upload("a", "data:image/png;base64,AAAA")],
      edges: [edge("a", "n", "port:reference")],
      endpoint: "xai/grok-imagine-image/edit",
      input: { prompt: "p", image_url: "data:image/png;base64,AAAA" },
    },
    {
      name: "a video node with an image and a video wired uses the video endpoint",
      target: makeNode("n", "VideoNode", { inputs: { prompt: "move" } }),
      sources: [upload("i", "https://cdn.test/i.png"), upload("v", "https://cdn.test/v.mp4", "video")],
      edges: [edge("i", "n", "port:image_url"), edge("v", "n", "port:video_url")],
      endpoint: "fal-ai/kling-video/o3/standard/video-to-video/edit",
      input: { prompt: "move", image_url: "https://cdn.test/i.png", video_url: "https://cdn.test/v.mp4" },
    },
    {
      name: "a text node on a router model with an image wired sends a list to the vision endpoint",
      target: makeNode("n", "TextNode", { inputs: { prompt: "describe" } }),
      sources: [upload("i", "https://cdn.test/i.png"), textSource("s", "be brief")],
      edges: [edge("i", "n", "port:image_url"), edge("s", "n", "port:system_prompt")],
      endpoint: "openrouter/router/vision",
      input: {
        prompt: "describe",
        model: "google/gemini-3-pro-preview",
        reasoning: true,
        system_prompt: "be brief",
        image_urls: ["https://cdn.test/i.png"],
      },
    },
    {
      name: "a text node on a router model with nothing wired goes to the router",
      target: makeNode("n", "TextNode", { inputs: { prompt: "hi" } }),
      sources: [],
      edges: [],
      endpoint: "openrouter/router",
      input: { prompt: "hi", model: "google/gemini-3-pro-preview", reasoning: true },
    },
    {
      name: "a wired prompt wins over the node's own, and a model without config gets it under prompt",
      target: makeNode("n", "AudioNode", { model: fal("someone/unknown-model"), inputs: { prompt: "own", voice: "x" } }),
      sources: [textSource("t", "wired words")],
      edges: [edge("t", "n", "port:prompt")],
      endpoint: "someone/unknown-model",
      input: { prompt: "wired words", voice: "x" },
    },
  ];

  it.each(cases)("$name", async ({ target, sources, edges, endpoint, input }) => {
    const { services, calls } = fakeServices();
    load([target, ...sources], edges);
    void createNodeRunner(services).startNodeRun("n");
    await flush();
    expect(calls).toHaveLength(1);
    expect(calls[0]!.endpoint).toBe(endpoint);
    expect(calls[0]!.input).toEqual(input);
  });
});

describe("checks before a run", () => {
  it.each([
    { name: "no key", key: null, nodes: [makeNode("n", "ImageNode", { inputs: { prompt: "p" } })], edges: [], message: "Fal.ai API key not configured" },
    { name: "own prompt blank", key: "k", nodes: [makeNode("n", "ImageNode", { inputs: { prompt: "  " } })], edges: [], message: "Please enter a prompt" },
    {
      name: "wired prompt blank",
      key: "k",
      nodes: [makeNode("n", "VideoNode", { inputs: { prompt: "own" } }), textSource("t", "   ")],
      edges: [edge("t", "n", "port:prompt")],
      message: "Connected text node is empty",
    },
  ])("$name: the node shows the error and nothing is sent", async ({ key, nodes, edges, message }) => {
    const { services, calls, setKey } = fakeServices();
    setKey(key);
    load(nodes, edges);
    await createNodeRunner(services).startNodeRun("n");
    expect(calls).toHaveLength(0);
    expect(dataOf("n")).toMatchObject({ runState: "error", errorMessage: message });
    expect(useWorkflowStore.getState().abortControllers).toEqual({});
  });

  it("an empty wired text offers nothing, so the node's own prompt is used", async () => {
    const { services, calls } = fakeServices();
    load([makeNode("n", "ImageNode", { inputs: { prompt: "own" } }), textSource("t", "")], [edge("t", "n", "port:prompt")]);
    void createNodeRunner(services).startNodeRun("n");
    await flush();
    expect(calls[0]!.input.prompt).toBe("own");
  });
});

describe("a run's life", () => {
  it("shows progress, writes the result, pulses, saves, and frees its handle", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout"] });
    const { services, calls, saves } = fakeServices();
    load([makeNode("n", "ImageNode", { inputs: { prompt: "fox" }, lastSavedPath: "/old.png", lastOutputUrl: "/old.png" })], [edge("n", "m", null)]);
    const run = createNodeRunner(services).startNodeRun("n");
    await vi.advanceTimersByTimeAsync(0);
    expect(dataOf("n")).toMatchObject({ runState: "running", progress: 0, lastSavedPath: null, lastOutputUrl: "/old.png" });
    expect(useWorkflowStore.getState().abortControllers.n).toBeDefined();

    calls[0]!.options.onQueueUpdate!({ status: "IN_QUEUE" });
    expect(dataOf("n").progress).toBe(0);
    calls[0]!.options.onQueueUpdate!({ status: "IN_PROGRESS" });
    expect(dataOf("n").progress).toBe(0.5);

    calls[0]!.result.resolve({ data: { images: [{ url: "https://cdn.test/out.png" }] }, requestId: "r" });
    await run;
    expect(dataOf("n")).toMatchObject({ runState: "success", progress: 1, lastOutputUrl: "https://cdn.test/out.png" });
    expect(useWorkflowStore.getState().edges[0]!.data?.pulse).toBe(true);
    expect(useWorkflowStore.getState().abortControllers).toEqual({});
    expect(saves.map(({ nodeId, url, mediaType, meta }) => ({ nodeId, url, mediaType, meta }))).toEqual([
      { nodeId: "n", url: "https://cdn.test/out.png", mediaType: "image", meta: { prompt: "fox", modelId: "fal-ai/nano-banana-pro" } },
    ]);
    saves[0]!.done.resolve({ generationId: "g", filePath: "/docs/out.png" });
    await vi.advanceTimersByTimeAsync(0);
    expect(dataOf("n")).toMatchObject({ lastSavedPath: "/docs/out.png", lastOutputUrl: "/docs/out.png" });
  });

  it("cancel: late status and result change nothing, nothing is saved, a newer run's handle stays", async () => {
    const { services, calls, saves } = fakeServices();
    load([makeNode("n", "ImageNode", { inputs: { prompt: "fox" } })]);
    const runner = createNodeRunner(services);
    const first = runner.startNodeRun("n");
    await flush();
    useWorkflowStore.getState().cancelNodeRun("n");
    expect(dataOf("n")).toMatchObject({ runState: "idle", progress: 0, errorMessage: "Cancelled by user" });

    const second = runner.startNodeRun("n");
    await flush();
    const secondHandle = useWorkflowStore.getState().abortControllers.n;
    calls[0]!.options.onQueueUpdate!({ status: "IN_PROGRESS" });
    expect(dataOf("n").progress).toBe(0);
    calls[0]!.result.resolve({ data: { image: { url: "https://cdn.test/late.png" } }, requestId: "r1" });
    await first;
    expect(saves).toHaveLength(0);
    expect(dataOf("n")).toMatchObject({ runState: "running", lastOutputUrl: null });
    expect(useWorkflowStore.getState().abortControllers.n).toBe(secondHandle);

    calls[1]!.result.reject(new Error("boom"));
    await second;
    expect(dataOf("n")).toMatchObject({ runState: "error", errorMessage: "boom", progress: 0 });
  });

  it.each([
    { name: "an error object shows its message", failure: new Error("prompt: too long"), shown: "prompt: too long" },
    { name: "a plain string from the back end shows as itself", failure: "File not found: /x.png", shown: "File not found: /x.png" },
    { name: "a blank string gives the fallback", failure: "  ", shown: "Generation failed" },
    { name: "anything else gives the fallback", failure: { code: 1 }, shown: "Generation failed" },
  ])("failure: $name", async ({ failure, shown }) => {
    const { services, calls } = fakeServices();
    load([makeNode("n", "VideoNode", { inputs: { prompt: "p" }, lastOutputUrl: "https://cdn.test/prev.mp4" })]);
    const run = createNodeRunner(services).startNodeRun("n");
    await flush();
    calls[0]!.result.reject(failure);
    await run;
    expect(dataOf("n")).toMatchObject({ runState: "error", errorMessage: shown, lastOutputUrl: "https://cdn.test/prev.mp4" });
    expect(useWorkflowStore.getState().abortControllers).toEqual({});
  });

  it("a failed upload or a blob: value ends the run in error before the service is called", async () => {
    const failing = fakeServices({ uploadLocalMedia: () => Promise.reject("Failed to read file: /gone.png (os error 2)") });
    load([makeNode("n", "ImageNode", { inputs: { prompt: "p" } }), upload("a", "/gone.png")], [edge("a", "n", "port:image_urls")]);
    await createNodeRunner(failing.services).startNodeRun("n");
    expect(failing.calls).toHaveLength(0);
    expect(dataOf("n")).toMatchObject({ runState: "error", errorMessage: "Failed to read file: /gone.png (os error 2)" });

    const { services, calls } = fakeServices();
    load([makeNode("n", "AudioNode", { model: fal("fal-ai/minimax/voice-clone"), inputs: { prompt: "p" } }), upload("a", "blob:tessaloom://x", "audio")], [
      edge("a", "n", "port:audio_url"),
    ]);
    await createNodeRunner(services).startNodeRun("n");
    expect(calls).toHaveLength(0);
    expect(dataOf("n").errorMessage).toBe("Media must be re-uploaded before it can be used");
  });

  it("a run writes only into the workflow it started in, but still saves its result", async () => {
    const { services, calls, saves } = fakeServices();
    const shared = makeNode("n", "ImageNode", { inputs: { prompt: "p" } });
    load([shared], [], "wf-1");
    const run = createNodeRunner(services).startNodeRun("n");
    await flush();
    // A duplicate of the project: same node id, another workflow.
    load([makeNode("n", "ImageNode", { inputs: { prompt: "p" } })], [], "wf-2");
    calls[0]!.options.onQueueUpdate!({ status: "IN_PROGRESS" });
    calls[0]!.result.resolve({ data: { image: { url: "https://cdn.test/x.png" } }, requestId: "r" });
    await run;
    expect(dataOf("n")).toMatchObject({ runState: "idle", lastOutputUrl: null, progress: 0 });
    expect(saves).toHaveLength(1);
    // Coming back to the first workflow does not let the old run write either.
    load([shared], [], "wf-1");
    saves[0]!.done.resolve({ generationId: "g", filePath: "/docs/x.png" });
    await flush();
    expect(dataOf("n").lastSavedPath).toBeNull();
  });

  it("an older run's late save does not overwrite a newer run's result", async () => {
    const { services, calls, saves } = fakeServices();
    load([makeNode("n", "ImageNode", { inputs: { prompt: "p" } })]);
    const runner = createNodeRunner(services);
    const first = runner.startNodeRun("n");
    await flush();
    calls[0]!.result.resolve({ data: { image: { url: "https://cdn.test/1.png" } }, requestId: "r1" });
    await first;
    const second = runner.startNodeRun("n");
    await flush();
    calls[1]!.result.resolve({ data: { image: { url: "https://cdn.test/2.png" } }, requestId: "r2" });
    await second;
    saves[0]!.done.resolve({ generationId: "g1", filePath: "/docs/1.png" });
    await flush();
    expect(dataOf("n")).toMatchObject({ lastOutputUrl: "https://cdn.test/2.png", lastSavedPath: null });
  });

  it.each([
    { name: "a page-local address", url: "blob:tessaloom://localhost/1" },
    { name: "a script address", url: "javascript:alert(1)//.png" },
    { name: "a local path the service made up", url: "/etc/secret.png" },
  ])("a result URL that is $name is neither shown nor saved", async ({ url }) => {
    const { services, calls, saves } = fakeServices();
    load([makeNode("n", "ImageNode", { inputs: { prompt: "p" } })]);
    const run = createNodeRunner(services).startNodeRun("n");
    await flush();
    calls[0]!.result.resolve({ data: { image: { url } }, requestId: "r" });
    await run;
    expect(dataOf("n")).toMatchObject({ runState: "success", lastOutputUrl: null });
    expect(saves).toHaveLength(0);
  });
});

describe("a run's end stores its workflow", () => {
  it("once the saved fields are written, or at once when nothing is saved; a cancelled run does not", async () => {
    const ended: { id: string; data: Record<string, unknown> }[] = [];
    const { services, calls, saves } = fakeServices({ runEnded: (id) => ended.push({ id, data: { ...dataOf("n") } }) });
    const runner = createNodeRunner(services);
    load([makeNode("n", "ImageNode", { inputs: { prompt: "p" } })]);

    const saved = runner.startNodeRun("n");
    await flush();
    calls[0]!.result.resolve({ data: { image: { url: "https://cdn.test/x.png" } }, requestId: "r" });
    await saved;
    expect(ended).toEqual([]);
    saves[0]!.done.resolve({ generationId: "g", filePath: "/docs/x.png" });
    await flush();
    expect(ended).toEqual([{ id: "wf-1", data: expect.objectContaining({ runState: "success", lastSavedPath: "/docs/x.png", lastOutputUrl: "/docs/x.png" }) }]);

    const notSaved = runner.startNodeRun("n");
    await flush();
    calls[1]!.result.resolve({ data: { image: { url: "https://cdn.test/y.png" } }, requestId: "r" });
    await notSaved;
    saves[1]!.done.resolve(undefined);
    await flush();
    expect(ended[1]?.data).toMatchObject({ runState: "success", lastOutputUrl: "https://cdn.test/y.png", lastSavedPath: null });

    const empty = runner.startNodeRun("n");
    await flush();
    calls[2]!.result.resolve({ data: {}, requestId: "r" });
    await empty;
    expect(ended[2]?.data).toMatchObject({ runState: "success", lastOutputUrl: null });

    const failed = runner.startNodeRun("n");
    await flush();
    calls[3]!.result.reject(new Error("boom"));
    await failed;
    expect(ended[3]?.data).toMatchObject({ runState: "error", errorMessage: "boom" });

    const cancelled = runner.startNodeRun("n");
    await flush();
    useWorkflowStore.getState().cancelNodeRun("n");
    calls[4]!.result.resolve({ data: { image: { url: "https://cdn.test/z.png" } }, requestId: "r" });
    await cancelled;
    await flush();
    expect(ended).toHaveLength(4);
  });
});

describe("kind rules", () => {
  it("text node: status words map to progress, the text is written, saved as text, and only lastSavedPath follows", async () => {
    const { services, calls, saves } = fakeServices();
    load([makeNode("n", "TextNode", { inputs: { prompt: "hi" } })]);
    const run = createNodeRunner(services).startNodeRun("n");
    await flush();
    const progress = (status: string) => {
      calls[0]!.options.onQueueUpdate!({ status });
      return dataOf("n").progress;
    };
    expect([progress("IN_QUEUE"), progress("IN_PROGRESS"), progress("COMPLETED"), progress("odd")]).toEqual([0.2, 0.6, 1, 0.4]);
    calls[0]!.result.resolve({ data: { output: ["line one", "line two"] }, requestId: "r" });
    await run;
    expect(dataOf("n")).toMatchObject({ runState: "success", text: "line one\nline two" });
    expect(saves[0]).toMatchObject({ url: "line one\nline two", mediaType: "text" });
    saves[0]!.done.resolve({ generationId: "g", filePath: "/docs/t.txt" });
    await flush();
    expect(dataOf("n")).toMatchObject({ lastSavedPath: "/docs/t.txt", text: "line one\nline two" });
  });

  it("audio node on a voice-cloning model clears the voice at start and captures it afterwards", async () => {
    const { services, calls } = fakeServices();
    const cloning = fal("fal-ai/some/voice-cloning");
    load([makeNode("n", "AudioNode", { model: cloning, inputs: { prompt: "say" }, voiceId: "old", voiceName: "Old" } as Partial<NodeData>)]);
    const run = createNodeRunner(services).startNodeRun("n");
    await flush();
    expect(dataOf("n")).toMatchObject({ voiceId: null, voiceName: null });
    calls[0]!.result.resolve({ data: { audio: { url: "https://cdn.test/a.mp3" }, custom: { voice_id: "known-voice" } }, requestId: "r" });
    await run;
    expect(dataOf("n")).toMatchObject({ voiceId: "known-voice", voiceName: "Narrator", lastOutputUrl: "https://cdn.test/a.mp3" });
  });

  it("audio node on any other model keeps the voice at start and has none after success", async () => {
    const { services, calls } = fakeServices();
    load([makeNode("n", "AudioNode", { inputs: { prompt: "say" }, voiceId: "old" } as Partial<NodeData>)]);
    const run = createNodeRunner(services).startNodeRun("n");
    await flush();
    expect(dataOf("n").voiceId).toBe("old");
    calls[0]!.result.resolve({ data: { audio_url: "https://cdn.test/a.wav", voice_id: "v" }, requestId: "r" });
    await run;
    expect(dataOf("n")).toMatchObject({ voiceId: null, voiceName: null });
  });

  it("a run works on the values of its start: edits meanwhile do not change what is sent", async () => {
    let release!: () => void;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const { services, calls } = fakeServices({
      uploadLocalMedia: async (value) => {
        await gate;
        return `https://storage.test/${value}`;
      },
    });
    load([makeNode("n", "ImageNode", { inputs: { prompt: "first" } }), upload("a", "a.png")], [edge("a", "n", "port:image_urls")]);
    void createNodeRunner(services).startNodeRun("n");
    await flush();
    useWorkflowStore.getState().updateNode("n", { inputs: { prompt: "second" } });
    useWorkflowStore.getState().setEdges([]);
    release();
    await flush();
    expect(calls[0]!.input).toEqual({ prompt: "first", image_urls: ["https://storage.test/a.png"] });
  });
});
