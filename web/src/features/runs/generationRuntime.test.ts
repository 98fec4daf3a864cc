import { beforeEach, describe, expect, it, vi } from "vitest";
import type { GenerationRecord } from "../gallery";
import { createGenerationRuntime, type GenerationRuntime } from "./generationRuntime";
import { extractMediaUrl } from "./mediaUrls";
import { useFakeFal } from "../../test/fakeFal";

const ctx = useFakeFal();
let falKey: string | undefined;
let records: GenerationRecord[];
let events: string[];
let runtime: GenerationRuntime;
const runModelEndpoint: GenerationRuntime["runModelEndpoint"] = (...args) => runtime.runModelEndpoint(...args);
const uploadLocalMedia: GenerationRuntime["uploadLocalMedia"] = (value) => runtime.uploadLocalMedia(value);
const autoSaveOutput: GenerationRuntime["autoSaveOutput"] = (...args) => runtime.autoSaveOutput(...args);

beforeEach(() => {
  falKey = "secret-key";
  records = [];
  events = [];
  runtime = createGenerationRuntime({
    falApiKey: () => falKey,
    insertGeneration: async (record) => {
      records.push(record);
    },
    notifyGenerationSaved: () => events.push("saved"),
    showSuccessToast: (text, ms) => events.push(`toast ${text} ${ms}`),
  });
});

const serviceRequests = () => ctx.fake.requests.filter((r) => r.method !== "OPTIONS");

describe("runModelEndpoint", () => {
  it("queues the input, reports each status and resolves to the output and request id", async () => {
    const statuses: string[] = [];
    const result = await runModelEndpoint("fal-ai/flux/dev", { prompt: "a fox" }, { onQueueUpdate: (u) => statuses.push(u.status) });

    expect(statuses).toEqual(["IN_QUEUE", "IN_PROGRESS", "COMPLETED"]);
    const [submit, ...rest] = serviceRequests();
    expect(submit).toMatchObject({ method: "POST", path: "/fal-ai/flux/dev", body: '{"prompt":"a fox"}' });
    expect(rest.at(-1)?.path).toBe(`/fal-ai/flux/requests/${result.requestId}`);
    expect(rest[0]?.rawQuery).toBe("?logs=1");
    expect(serviceRequests().every((r) => r.headers.authorization === "Key secret-key")).toBe(true);

    const url = extractMediaUrl(result);
    expect(url).toMatch(new RegExp(`^${ctx.fake.origin}/media/${result.requestId}\\.png$`));
    expect((await fetch(url!)).headers.get("content-type")).toBe("image/png");
  });

  it("sends the new key once the user changes it", async () => {
    await runModelEndpoint("fake/text", { prompt: "x" }, { logs: false });
    falKey = "other-key";
    const result = await runModelEndpoint("fake/text", { prompt: "hi" }, { logs: false });
    expect(result.data).toMatchObject({ output: "Echo: hi" });
    expect(serviceRequests().at(-1)?.headers.authorization).toBe("Key other-key");
    expect(serviceRequests().at(-1)?.rawQuery).toBe("");
  });

  it.each([
    ["validation details", "fake/validation-error", "prompt: Field required | num_images: Input should be less than or equal to 4"],
    ["a content policy issue", "fake/content-policy", "Content policy violation (prompt): The prompt was flagged"],
    ["a failure that is not JSON", "fake/server-error", "HTTP 500: Internal Server Error"],
    ["the service's message", "fake/bad-request", "Endpoint is not accepting requests"],
  ])("words %s for the node", async (_name, endpoint, message) => {
    await expect(runModelEndpoint(endpoint, { prompt: "x" })).rejects.toHaveProperty("message", message);
  });

  it("fails without a key before any request leaves the page", async () => {
    falKey = "";
    await expect(runModelEndpoint("fal-ai/flux/dev", { prompt: "x" })).rejects.toThrow("Fal.ai API key not configured");
    await expect(uploadLocalMedia("/home/u/a.png")).rejects.toThrow("Fal.ai API key not configured");
    expect(ctx.fake.requests).toEqual([]);
  });
});

describe("uploadLocalMedia", () => {
  const bytes = new Uint8Array([137, 80, 78, 71, 1, 2, 3]);

  it("uploads a local file once, as octet-stream, without the key on the upload target", async () => {
    ctx.ipc.handle("plugin:fs|read_file", () => bytes);
    const url = await uploadLocalMedia("/home/u/Documents/Tessaloom/Uploads/photo 1.png");

    expect(url.startsWith(`${ctx.fake.origin}/files/`)).toBe(true);
    expect(new Uint8Array(await (await fetch(url)).arrayBuffer())).toEqual(bytes);
    expect(ctx.ipc.callsTo("plugin:fs|read_file")).toEqual([{ path: "/home/u/Documents/Tessaloom/Uploads/photo 1.png" }]);
    const [initiate, put] = serviceRequests();
    expect(initiate).toMatchObject({ path: "/storage/upload/initiate", headers: { authorization: "Key secret-key" } });
    expect(JSON.parse(initiate!.body!)).toEqual({ content_type: "application/octet-stream", file_name: "photo 1.png" });
    expect(put).toMatchObject({ method: "PUT", contentType: "application/octet-stream", bodySize: bytes.length });
    expect(put!.headers.authorization).toBeUndefined();

    const before = ctx.fake.requests.length;
    expect(await uploadLocalMedia("/home/u/Documents/Tessaloom/Uploads/photo 1.png")).toBe(url);
    expect(ctx.ipc.callsTo("plugin:fs|read_file")).toHaveLength(1);
    expect(ctx.fake.requests).toHaveLength(before);
  });

  it("names a Windows-style path by its last segment", async () => {
    ctx.ipc.handle("plugin:fs|read_file", () => Array.from(bytes));
    await uploadLocalMedia("C:\\Users\\u\\clip.mp4");
    expect(JSON.parse(serviceRequests()[0]!.body!).file_name).toBe("clip.mp4");
  });

  it("returns web URLs unchanged without a key", async () => {
    falKey = undefined;
    expect(await uploadLocalMedia("https://cdn.example/x.png")).toBe("https://cdn.example/x.png");
    expect(ctx.fake.requests).toEqual([]);
  });

  it("passes a read failure on and caches nothing", async () => {
    ctx.ipc.handle("plugin:fs|read_file", () => {
      throw "forbidden path: /etc/passwd";
    });
    await expect(uploadLocalMedia("/etc/passwd")).rejects.toBe("forbidden path: /etc/passwd");
    ctx.ipc.handle("plugin:fs|read_file", () => bytes);
    await uploadLocalMedia("/etc/passwd");
    expect(ctx.ipc.callsTo("plugin:fs|read_file")).toHaveLength(2);
  });
});

describe("autoSaveOutput", () => {
  it("saves through the back end, records the row, toasts and notifies", async () => {
    const log = vi.spyOn(console, "log").mockImplementation(() => {});
    ctx.ipc.handle("save_generation_result", () => ({ generation_id: "g-1", file_path: "/docs/Outputs/a.wav", file_name: "a.wav" }));
    const url = `https://v3.fal.media/files/${"x".repeat(100)}.wav`;

    const result = await autoSaveOutput("node-1", url, "audio", { prompt: "sing", modelId: "fal-ai/x" });

    expect(result).toEqual({ generationId: "g-1", filePath: "/docs/Outputs/a.wav" });
    expect(ctx.ipc.callsTo("save_generation_result")).toEqual([
      { req: { output_url: url, metadata: { prompt: "sing", model_id: "fal-ai/x", workflow_snapshot: "{}", media_type: "audio" } } },
    ]);
    expect(records).toEqual([
      expect.objectContaining({ id: "g-1", filePath: "/docs/Outputs/a.wav", prompt: "sing", modelId: "fal-ai/x", workflowJson: "{}", mediaType: "audio" }),
    ]);
    expect(events).toEqual(["toast Audio Saved 2000", "saved"]);
    const lines = log.mock.calls.map((call) => String(call[0]));
    expect(lines[0]).toBe(`[auto-save] Step 1: Calling save_generation_result for node node-1, mediaType=audio, url=${url.slice(0, 80)}...`);
    expect(lines[1]).toMatch(/^\[auto-save\] Step 2: .*id=g-1, path=\/docs\/Outputs\/a\.wav$/);
    expect(lines.slice(2)).toEqual(["[auto-save] Step 3: SQLite row inserted", "[auto-save] Step 4: GENERATION_COMPLETE emitted"]);
  });

  it("names the folder the user chose, read at each save, and leaves it out for the default", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    let folder: string | null = "/home/u/Renders";
    runtime = createGenerationRuntime({
      falApiKey: () => falKey,
      insertGeneration: async () => {},
      notifyGenerationSaved: () => {},
      showSuccessToast: () => {},
      outputFolder: () => folder,
    });
    ctx.ipc.handle("save_generation_result", () => ({ generation_id: "g", file_path: "/f", file_name: "f" }));

    await autoSaveOutput("n", "https://x/a.png", "image");
    folder = null;
    await autoSaveOutput("n", "https://x/b.png", "image");

    const [chosen, fallback] = ctx.ipc.callsTo("save_generation_result") as [{ req: object }, { req: object }];
    expect(chosen.req).toHaveProperty("output_dir", "/home/u/Renders");
    expect(fallback.req).not.toHaveProperty("output_dir");
  });

  it("resolves to nothing, without a row or a toast, when the back end rejects", async () => {
    vi.spyOn(console, "log").mockImplementation(() => {});
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    ctx.ipc.handle("save_generation_result", () => {
      throw "Download failed with status: 404";
    });

    expect(await autoSaveOutput("n2", "https://x/y.png", "image")).toBeUndefined();
    expect(records).toEqual([]);
    expect(events).toEqual([]);
    expect(warn).toHaveBeenCalledWith("[auto-save] Failed to save image output for node n2:", "Download failed with status: 404");
  });
});
