#!/usr/bin/env node
// A fake of the hosted generation service for tests and local runs: the queue
// (submit, status, result, cancel), storage uploads, the model list, and the media
// its results point at. Every path is served from one loopback origin, which is what
// the page talks to when its service origin setting points here.
//
// Control endpoints (not recorded):
//   GET    /__requests   the requests received so far, oldest first
//   DELETE /__requests   forget them
//   POST   /__scenario   {endpoint_id, polls?, submit?, result?} scripts one endpoint;
//                        submit/result are {status, content_type?, body}
//   POST   /__models     {models: [...]} replaces the model list
//   POST   /__reset      back to the built-in scenarios and models, no requests
// Replicate's model API is faked under /replicate/v1 (GET models/<owner>/<name>, with a
// "Bearer" key): point the app's Replicate API base there.
// In-process tests may also serve their own media files with `addMedia(name, type, bytes)`.
//
// Run: node tools/fake-fal/server.mjs [--port N]; prints the port on stdout.
import http from "node:http";
import { Buffer } from "node:buffer";
import { randomUUID } from "node:crypto";
import { pathToFileURL } from "node:url";
import { defaultCatalog, replicateModel } from "./catalog.mjs";
import { mediaFor } from "./media.mjs";

/** The key the fake refuses, so tests can reach the service's 401 path. */
export const REJECTED_KEY = "invalid-key";

const MAX_BODY_BYTES = 64 * 1024 * 1024;
const DEFAULT_POLLS = 2;

function builtInScenarios() {
  return new Map([
    [
      "fake/validation-error",
      {
        result: {
          status: 422,
          body: {
            detail: [
              { loc: ["body", "prompt"], msg: "Field required", type: "missing" },
              { loc: ["body", "num_images"], msg: "Input should be less than or equal to 4", type: "less_than_equal" },
            ],
          },
        },
      },
    ],
    [
      "fake/content-policy",
      {
        result: {
          status: 422,
          body: { detail: [{ loc: ["body", "prompt"], msg: "The prompt was flagged", type: "content_policy_violation" }] },
        },
      },
    ],
    [
      "fake/server-error",
      { result: { status: 500, content_type: "text/html", body: "<html><body>upstream exploded</body></html>" } },
    ],
    ["fake/bad-request", { submit: { status: 400, body: { message: "Endpoint is not accepting requests" } } }],
  ]);
}

/** What a completed run of an endpoint returns when no scenario says otherwise. */
function defaultOutput(endpointId, input, origin, requestId) {
  const id = endpointId.toLowerCase();
  const media = (ext) => `${origin}/media/${requestId}.${ext}`;
  if (id.includes("voice-cloning")) {
    return { voice_id: `clone-${requestId.slice(0, 8)}`, audio: { url: media("wav"), content_type: "audio/wav" } };
  }
  if (id.includes("router") || id.includes("/text") || id.startsWith("fake/text")) {
    const prompt = typeof input?.prompt === "string" ? input.prompt : "";
    return { output: `Echo: ${prompt}`, usage: { prompt_tokens: 1, completion_tokens: 2 } };
  }
  if (id.includes("video")) return { video: { url: media("mp4"), content_type: "video/mp4" } };
  if (id.includes("speech") || id.includes("audio") || id.includes("tts")) {
    return { audio: { url: media("wav"), content_type: "audio/wav" } };
  }
  return {
    images: [{ url: media("png"), content_type: "image/png", width: 1, height: 1 }],
    seed: 42,
    prompt: typeof input?.prompt === "string" ? input.prompt : "",
  };
}

function readBody(req) {
  return new Promise((resolve, reject) => {
    const chunks = [];
    let size = 0;
    req.on("data", (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY_BYTES) {
        reject(new Error("body too large"));
        req.destroy();
        return;
      }
      chunks.push(chunk);
    });
    req.on("end", () => resolve(Buffer.concat(chunks)));
    req.on("error", reject);
  });
}

function isTextual(contentType) {
  return /json|text|form-urlencoded/i.test(contentType ?? "");
}

function parseJson(bytes) {
  try {
    return { ok: true, value: JSON.parse(bytes.toString("utf8")) };
  } catch {
    return { ok: false };
  }
}

function encodeCursor(offset) {
  return Buffer.from(`offset:${offset}`, "utf8").toString("base64url");
}

function decodeCursor(cursor) {
  const match = /^offset:(\d+)$/.exec(Buffer.from(cursor, "base64url").toString("utf8"));
  return match ? Number(match[1]) : undefined;
}

export class FakeFal {
  constructor() {
    this.server = http.createServer((req, res) => {
      this.#handle(req, res).catch((error) => {
        if (!res.headersSent) this.#send(req, res, 500, { detail: String(error?.message ?? error) });
        else res.destroy();
      });
    });
    this.reset();
  }

  /** Starts listening on 127.0.0.1; resolves to the origin, such as "http://127.0.0.1:40123". */
  listen(port = 0) {
    return new Promise((resolve, reject) => {
      this.server.once("error", reject);
      this.server.listen(port, "127.0.0.1", () => {
        this.server.off("error", reject);
        this.port = this.server.address().port;
        this.origin = `http://127.0.0.1:${this.port}`;
        resolve(this.origin);
      });
    });
  }

  close() {
    return new Promise((resolve) => {
      this.server.closeAllConnections?.();
      this.server.close(() => resolve());
    });
  }

  /** Back to the built-in scenarios and models, with no requests recorded. */
  reset() {
    this.requests = [];
    this.scenarios = builtInScenarios();
    this.models = defaultCatalog();
    this.queue = new Map(); // request id -> {endpointId, input, polls, seen, scenario}
    this.files = new Map(); // token -> {name, contentType, bytes}
    this.media = new Map(); // file name -> {type, bytes}, served under /media/ before the built-in ones
  }

  /** Serves `bytes` as /media/<name> with the content type, such as a fixture a test made. */
  addMedia(name, type, bytes) {
    this.media.set(name, { type, bytes });
    return `${this.origin}/media/${encodeURIComponent(name)}`;
  }

  #cors(req) {
    return {
      "Access-Control-Allow-Origin": req.headers.origin ?? "*",
      Vary: "Origin",
      "Access-Control-Expose-Headers": "x-fal-request-id, content-type, content-length",
    };
  }

  #send(req, res, status, body, { contentType, headers = {} } = {}) {
    const isBytes = Buffer.isBuffer(body);
    const type = contentType ?? (isBytes ? "application/octet-stream" : typeof body === "string" ? "text/plain" : "application/json");
    const payload = isBytes ? body : typeof body === "string" ? Buffer.from(body, "utf8") : Buffer.from(JSON.stringify(body), "utf8");
    res.writeHead(status, {
      ...this.#cors(req),
      "Content-Type": type,
      "Content-Length": payload.length,
      ...headers,
    });
    res.end(req.method === "HEAD" ? undefined : payload);
  }

  #sendScripted(req, res, reply, headers) {
    this.#send(req, res, reply.status ?? 200, reply.body ?? {}, { contentType: reply.content_type, headers });
  }

  async #handle(req, res) {
    const url = new URL(req.url, "http://fake.invalid");
    const path = url.pathname;
    const body = await readBody(req);

    if (path.startsWith("/__")) return this.#control(req, res, path, body);

    const contentType = req.headers["content-type"] ?? "";
    this.requests.push({
      method: req.method,
      path,
      query: [...url.searchParams.entries()],
      rawQuery: url.search,
      headers: { ...req.headers },
      contentType,
      bodySize: body.length,
      body: isTextual(contentType) ? body.toString("utf8") : undefined,
    });

    if (req.method === "OPTIONS") {
      res.writeHead(204, {
        ...this.#cors(req),
        "Access-Control-Allow-Methods": "GET, POST, PUT, DELETE, OPTIONS",
        "Access-Control-Allow-Headers": req.headers["access-control-request-headers"] ?? "authorization, content-type, accept",
        "Access-Control-Max-Age": "600",
      });
      return res.end();
    }

    if ((req.method === "GET" || req.method === "HEAD") && path.startsWith("/media/")) return this.#media(req, res, path);
    if ((req.method === "GET" || req.method === "HEAD") && path.startsWith("/files/")) return this.#storedFile(req, res, path);
    if (req.method === "PUT" && path.startsWith("/uploads/")) return this.#receiveUpload(req, res, path, body);

    if (path.startsWith("/replicate/v1/")) return this.#replicate(req, res, path.slice("/replicate/v1".length));

    const auth = this.#checkAuth(req);
    if (auth) return this.#send(req, res, auth.status, auth.body);

    if (req.method === "GET" && path === "/v1/models") return this.#searchModels(req, res, url);
    if (req.method === "POST" && path === "/storage/upload/initiate") return this.#initiateUpload(req, res, body);

    const requestPath = /^\/(.+?)\/requests\/([^/]+)(\/status|\/cancel)?$/.exec(path);
    if (requestPath) {
      const [, , requestId, tail] = requestPath;
      if (req.method === "GET" && tail === "/status") return this.#status(req, res, requestId, url);
      if (req.method === "PUT" && tail === "/cancel") return this.#send(req, res, 200, { status: "CANCELLATION_REQUESTED" });
      if (req.method === "GET" && !tail) return this.#result(req, res, requestId);
    }
    if (req.method === "POST" && path.length > 1) return this.#submit(req, res, path.slice(1), body);

    return this.#send(req, res, 404, { detail: `No route for ${req.method} ${path}` });
  }

  #checkAuth(req) {
    const header = req.headers.authorization ?? "";
    if (!header.startsWith("Key ") || header.length === 4) {
      return { status: 401, body: { detail: "Missing or malformed Authorization header" } };
    }
    if (header.slice(4) === REJECTED_KEY) return { status: 401, body: { detail: "Invalid API key" } };
    return undefined;
  }

  #replicate(req, res, path) {
    const header = req.headers.authorization ?? "";
    if (!header.startsWith("Bearer ") || header.length === 7) return this.#send(req, res, 401, { detail: "Unauthenticated" });
    const model = /^\/models\/([^/]+)\/([^/]+)$/.exec(path);
    const found = req.method === "GET" && model ? replicateModel(decodeURIComponent(model[1]), decodeURIComponent(model[2])) : undefined;
    if (!found) return this.#send(req, res, 404, { detail: "Not found." });
    return this.#send(req, res, 200, found);
  }

  #control(req, res, path, body) {
    if (path === "/__requests" && req.method === "GET") return this.#send(req, res, 200, this.requests);
    if (path === "/__requests" && req.method === "DELETE") {
      this.requests = [];
      return this.#send(req, res, 200, {});
    }
    if (path === "/__reset" && req.method === "POST") {
      this.reset();
      return this.#send(req, res, 200, {});
    }
    const parsed = parseJson(body);
    if (!parsed.ok || typeof parsed.value !== "object" || parsed.value === null) {
      return this.#send(req, res, 400, { detail: "control body must be a JSON object" });
    }
    if (path === "/__scenario" && req.method === "POST") {
      const { endpoint_id: endpointId, ...scenario } = parsed.value;
      if (typeof endpointId !== "string" || !endpointId) return this.#send(req, res, 400, { detail: "endpoint_id required" });
      this.scenarios.set(endpointId, scenario);
      return this.#send(req, res, 200, {});
    }
    if (path === "/__models" && req.method === "POST" && Array.isArray(parsed.value.models)) {
      this.models = parsed.value.models;
      return this.#send(req, res, 200, {});
    }
    return this.#send(req, res, 404, { detail: `No control route ${req.method} ${path}` });
  }

  #media(req, res, path) {
    const name = decodeURIComponent(path.slice("/media/".length));
    const media = this.media.get(name) ?? mediaFor(name);
    if (!media) return this.#send(req, res, 404, { detail: "no such media" });
    return this.#send(req, res, 200, media.bytes, { contentType: media.type });
  }

  #storedFile(req, res, path) {
    const token = path.split("/")[2];
    const file = this.files.get(token);
    if (!file || file.bytes === undefined) return this.#send(req, res, 404, { detail: "no such file" });
    return this.#send(req, res, 200, file.bytes, { contentType: file.contentType });
  }

  #initiateUpload(req, res, body) {
    const parsed = parseJson(body);
    const fileName = parsed.ok && typeof parsed.value?.file_name === "string" ? parsed.value.file_name : "";
    const contentType = parsed.ok && typeof parsed.value?.content_type === "string" ? parsed.value.content_type : "";
    if (!fileName || !contentType) {
      return this.#send(req, res, 422, {
        detail: [{ loc: ["body", fileName ? "content_type" : "file_name"], msg: "Field required", type: "missing" }],
      });
    }
    const token = randomUUID();
    this.files.set(token, { name: fileName, contentType, bytes: undefined });
    return this.#send(req, res, 200, {
      upload_url: `${this.origin}/uploads/${token}`,
      file_url: `${this.origin}/files/${token}/${encodeURIComponent(fileName)}`,
    });
  }

  #receiveUpload(req, res, path, body) {
    const token = path.slice("/uploads/".length);
    const file = this.files.get(token);
    if (!file) return this.#send(req, res, 404, { detail: "unknown upload" });
    file.bytes = body;
    return this.#send(req, res, 200, {});
  }

  #submit(req, res, endpointId, body) {
    const scenario = this.scenarios.get(endpointId) ?? {};
    if (scenario.submit) return this.#sendScripted(req, res, scenario.submit);
    const parsed = parseJson(body);
    if (!parsed.ok || typeof parsed.value !== "object" || parsed.value === null || Array.isArray(parsed.value)) {
      return this.#send(req, res, 422, {
        detail: [{ loc: ["body"], msg: "Input should be a valid dictionary", type: "dict_type" }],
      });
    }
    const requestId = randomUUID();
    const polls = Number.isInteger(scenario.polls) && scenario.polls >= 0 ? scenario.polls : DEFAULT_POLLS;
    this.queue.set(requestId, { endpointId, input: parsed.value, polls, seen: 0, scenario });
    const base = `${this.origin}/${endpointId.split("/").slice(0, 2).join("/")}/requests/${requestId}`;
    return this.#send(
      req,
      res,
      200,
      {
        status: "IN_QUEUE",
        request_id: requestId,
        response_url: base,
        status_url: `${base}/status`,
        cancel_url: `${base}/cancel`,
        queue_position: 0,
      },
      { headers: { "x-fal-request-id": requestId } },
    );
  }

  #status(req, res, requestId, url) {
    const job = this.queue.get(requestId);
    if (!job) return this.#send(req, res, 404, { detail: "Request not found" });
    const step = job.seen++;
    const withLogs = url.searchParams.get("logs") === "1";
    const logs = withLogs ? [{ message: `step ${step}`, level: "INFO", timestamp: new Date().toISOString() }] : undefined;
    let reply;
    if (step >= job.polls) reply = { status: "COMPLETED", logs };
    else if (step === 0) reply = { status: "IN_QUEUE", queue_position: job.polls - 1 };
    else reply = { status: "IN_PROGRESS", logs };
    return this.#send(req, res, 200, { ...reply, request_id: requestId });
  }

  #result(req, res, requestId) {
    const job = this.queue.get(requestId);
    if (!job) return this.#send(req, res, 404, { detail: "Request not found" });
    if (job.seen <= job.polls) return this.#send(req, res, 400, { detail: "Request is still in progress" });
    const headers = { "x-fal-request-id": requestId };
    if (job.scenario.result) return this.#sendScripted(req, res, job.scenario.result, headers);
    return this.#send(req, res, 200, defaultOutput(job.endpointId, job.input, this.origin, requestId), { headers });
  }

  #searchModels(req, res, url) {
    const params = url.searchParams;
    const ids = params.getAll("endpoint_id");
    const q = (params.get("q") ?? "").toLowerCase();
    const category = params.get("category");
    const limitText = params.get("limit");
    const limit = limitText === null ? 10 : Number(limitText);
    if (!Number.isInteger(limit) || limit < 1 || limit > 100) {
      return this.#send(req, res, 422, { detail: [{ loc: ["query", "limit"], msg: "Invalid limit", type: "value_error" }] });
    }
    let offset = 0;
    const cursor = params.get("cursor");
    if (cursor !== null) {
      offset = decodeCursor(cursor);
      if (offset === undefined) return this.#send(req, res, 400, { detail: "Invalid cursor" });
    }
    const expand = params.getAll("expand").includes("openapi-3.0");

    const matches = this.models.filter((m) => {
      if (ids.length && !ids.includes(m.endpoint_id)) return false;
      if (category && m.metadata?.category !== category) return false;
      if (q) {
        const hay = `${m.endpoint_id} ${m.metadata?.display_name ?? ""} ${m.metadata?.description ?? ""}`.toLowerCase();
        if (!hay.includes(q)) return false;
      }
      return true;
    });
    const page = matches.slice(offset, offset + limit).map(({ openapi, ...rest }) => (expand ? { ...rest, openapi } : rest));
    const hasMore = offset + limit < matches.length;
    return this.#send(req, res, 200, {
      models: page,
      next_cursor: hasMore ? encodeCursor(offset + limit) : null,
      has_more: hasMore,
    });
  }
}

/** Starts a fake on 127.0.0.1 (port 0 picks a free one). */
export async function startFakeFal(port = 0) {
  const fake = new FakeFal();
  await fake.listen(port);
  return fake;
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const portFlag = process.argv.indexOf("--port");
  const port = portFlag >= 0 ? Number(process.argv[portFlag + 1]) : 0;
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    console.error("usage: server.mjs [--port N]");
    process.exit(2);
  }
  const fake = await startFakeFal(port);
  process.stdout.write(`${fake.port}\n`);
  console.error(`fake fal.ai listening on ${fake.origin}`);
  const stop = () => fake.close().then(() => process.exit(0));
  process.on("SIGTERM", stop);
  process.on("SIGINT", stop);
}
