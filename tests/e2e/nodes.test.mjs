// Image and Video nodes in the real window against the fake model service: a run from a prompt
// shows and saves its picture, a wired upload goes to the edit endpoint, a cancel and a
// validation failure show on the node, and a saved MP4 result plays through the media server.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, dirname, join } from "node:path";
import { after, before, beforeEach, describe, test } from "node:test";
import { Keys, waitFor } from "./lib/page.mjs";
import { openSeeded, storedNode, storedProject } from "./lib/projects.mjs";
import { launchWithServices } from "./lib/services.mjs";

const PROJECT_ID = "0b7c5d0e-2f4a-4c1b-9a57-3f1f5a8e6d21";
const DB = "sqlite:tessaloom.db";

const inNode = (id) => ({ css: `.react-flow__node[data-id="${id}"]` });
const preview = (id) => ({ css: `.react-flow__node[data-id="${id}"] .node-preview` });
const button = (id, name) => ({ role: "button", name, within: inNode(id) });

function localDay(date = new Date()) {
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** A one-second H.264 + AAC clip, made now rather than kept in the repository. */
function makeClip(folder) {
  const file = join(folder, "clip.mp4");
  execFileSync("ffmpeg", [
    "-loglevel", "error", "-y",
    "-f", "lavfi", "-i", "testsrc=size=160x90:rate=25:duration=2",
    "-f", "lavfi", "-i", "sine=frequency=440:duration=2",
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-profile:v", "baseline",
    "-c:a", "aac", "-shortest", "-movflags", "+faststart", file,
  ]);
  return readFileSync(file);
}

/** A node on the row at the top, on `model` when it runs one. */
const node = (id, kind, over = {}, x = 0) => storedNode(id, kind, { x, y: 0 }, over);
const on = (model, over = {}) => ({ model: { provider: "fal", id: model }, ...over });

/** Stores one project as the open one and shows it on the canvas. */
const openProject = (app, nodes, edges = []) =>
  openSeeded(app.page, storedProject({ id: PROJECT_ID, name: "Nodes e2e", nodes, edges, viewport: { x: 40, y: 80, zoom: 1 } }));

/** Selects the node (its controls show) and runs it with its button. */
async function run(page, id) {
  await page.click(preview(id));
  await page.click(button(id, "Run"));
}

/** What a node shows, read from the document. */
const nodeView = (page, id) =>
  page.execute(
    `const n = document.querySelector('.react-flow__node[data-id="' + arguments[0] + '"]');
     if (!n) return null;
     const img = n.querySelector('img[alt="Generated output"]');
     const video = n.querySelector("video.preview-result");
     return {
       error: n.querySelector(".node-error-text")?.textContent ?? null,
       running: !!n.querySelector(".run-stop-button.running"),
       saved: !!n.querySelector(".saved-mark"),
       image: img ? { src: img.getAttribute("src"), width: img.naturalWidth } : null,
       video: video ? { src: video.getAttribute("src"), width: video.videoWidth, time: video.currentTime, paused: video.paused } : null,
     };`,
    id,
  );

const generationRows = (page) =>
  page.evaluate(
    `return await window.__TESSALOOM_IPC__.invoke("plugin:sql|select", { db: args[0], query: "SELECT file_path, prompt, model_id, media_type FROM generations ORDER BY created_at", values: [] });`,
    DB,
  );

describe("generation nodes in the real window", () => {
  let services;
  let fake;
  let app;
  let scratch;

  before(async () => {
    scratch = mkdtempSync(join(tmpdir(), "tessaloom-nodes-"));
    services = await launchWithServices();
    ({ fake, app } = services);
  });
  after(async () => {
    await services?.stop();
    rmSync(scratch, { recursive: true, force: true });
  });
  beforeEach(() => {
    fake.reset();
  });

  test("a pointer that comes to rest on a node's button shows its tooltip", async () => {
    await openProject(app, [node("img", "ImageNode", on("fal-ai/nano-banana-pro"))]);
    // Over the node, which shows its buttons; then one move onto the button and no other.
    await app.page.hover(preview("img"));
    await new Promise((resolve) => setTimeout(resolve, 500));
    await app.page.hover({ css: '.react-flow__node[data-id="img"] button[aria-label="Fullscreen"]' });
    const tip = await waitFor(() => app.page.execute(`return document.querySelector('[role="tooltip"]')?.textContent ?? null`), { what: "the tooltip", timeout: 3000 });
    assert.equal(tip, "Fullscreen");
  });

  test("an Image node run from a prompt shows the picture, saves it under Outputs/<day> and records it", async () => {
    await openProject(app, [node("img", "ImageNode", on("fal-ai/nano-banana-pro"))]);
    await app.page.click(preview("img"));
    await app.page.type({ role: "textbox", name: "Prompt", within: inNode("img") }, `a red fox${Keys.Enter}`);

    const shown = await waitFor(async () => {
      const view = await nodeView(app.page, "img");
      return view?.saved && view.image?.width > 0 && view;
    }, { what: "the saved picture", timeout: 30000 });
    assert.match(shown.image.src, /^asset:\/\/localhost\//);
    const file = decodeURIComponent(shown.image.src.slice("asset://localhost/".length));
    assert.equal(dirname(file), join(app.home, "Documents/Tessaloom/Outputs", localDay()));
    assert.ok(existsSync(file));

    const submit = fake.requests.find((r) => r.method === "POST" && r.path === "/fal-ai/nano-banana-pro");
    assert.deepEqual(JSON.parse(submit.body), { prompt: "a red fox" });
    const rows = await generationRows(app.page);
    assert.deepEqual(rows.at(-1), { file_path: file, prompt: "a red fox", model_id: "fal-ai/nano-banana-pro", media_type: "image" });
  });

  test("a wired upload goes to the edit endpoint as a list of stored URLs", async () => {
    const uploads = join(app.home, "Documents/Tessaloom/Uploads");
    mkdirSync(uploads, { recursive: true });
    const picture = join(uploads, "reference.png");
    execFileSync("ffmpeg", ["-loglevel", "error", "-y", "-f", "lavfi", "-i", "color=c=red:s=8x8", "-frames:v", "1", picture]);
    const upload = { fileName: "reference.png", mimeType: "image/png", mediaUrl: picture };
    await openProject(
      app,
      [node("up", "MediaUploadNode", upload), node("img", "ImageNode", on("fal-ai/nano-banana-pro", { inputs: { prompt: "make it blue" } }), 500)],
      [{ id: "e1", source: "up", target: "img", targetHandle: "port:image_urls", type: "output", data: { portType: "image" } }],
    );
    await run(app.page, "img");
    // Waits for the save too, so its row cannot land in the next test's count.
    await waitFor(async () => {
      const view = await nodeView(app.page, "img");
      return view?.saved && view.image?.width > 0;
    }, { what: "the edited picture, saved", timeout: 30000 });

    const stored = fake.requests.find((r) => r.method === "PUT" && r.path.startsWith("/uploads/"));
    assert.ok(stored, "the local file went to the service's storage");
    assert.equal(stored.bodySize, readFileSync(picture).length);
    const submit = fake.requests.find((r) => r.method === "POST" && r.path === "/fal-ai/nano-banana-pro/edit");
    const input = JSON.parse(submit.body);
    assert.equal(input.prompt, "make it blue");
    assert.equal(input.image_urls.length, 1);
    assert.match(input.image_urls[0], new RegExp(`^${fake.origin}/files/.+/reference\\.png$`));
  });

  test("cancel shows Cancelled by user and saves nothing; a 422 with detail shows its line", async () => {
    fake.scenarios.set("fal-ai/gpt-image-1.5", { polls: 12 });
    fake.scenarios.set("fal-ai/nano-banana", {
      result: { status: 422, body: { detail: [{ loc: ["body", "prompt"], msg: "too long", type: "value_error" }] } },
    });
    const before = await generationRows(app.page);
    await openProject(app, [
      node("slow", "ImageNode", on("fal-ai/gpt-image-1.5", { inputs: { prompt: "slow" } })),
      node("bad", "ImageNode", on("fal-ai/nano-banana", { inputs: { prompt: "x".repeat(50) } }), 500),
    ]);
    await run(app.page, "slow");
    await waitFor(async () => (await nodeView(app.page, "slow"))?.running, { what: "the running node" });
    await app.page.click(button("slow", "Stop"));
    assert.equal((await nodeView(app.page, "slow")).error, "Cancelled by user");

    await run(app.page, "bad");
    const failed = await waitFor(async () => {
      const view = await nodeView(app.page, "bad");
      return view?.error && view;
    }, { what: "the validation failure", timeout: 30000 });
    assert.equal(failed.error, "prompt: too long");

    // The cancelled request still runs to its end on the service; its result is dropped.
    await waitFor(() => fake.requests.some((r) => r.method === "GET" && /\/requests\/[^/]+$/.test(r.path) && r.path.includes("gpt-image")), {
      what: "the cancelled request's result",
      timeout: 30000,
    });
    await new Promise((resolve) => setTimeout(resolve, 1000));
    const view = await nodeView(app.page, "slow");
    assert.equal(view.error, "Cancelled by user");
    assert.equal(view.image, null);
    assert.deepEqual(await generationRows(app.page), before);
  });

  test("a Video node's MP4 result plays after it is saved", async () => {
    const playable = await app.page.execute(`return document.createElement("video").canPlayType('video/mp4; codecs="avc1.42E01E, mp4a.40.2"')`);
    assert.notEqual(playable, "", "the web view can decode H.264 and AAC (gstreamer1.0-libav)");
    const url = fake.addMedia("clip.mp4", "video/mp4", makeClip(scratch));
    fake.scenarios.set("fal-ai/sora-2/text-to-video", { polls: 1, result: { status: 200, body: { video: { url } } } });
    await openProject(app, [node("vid", "VideoNode", on("fal-ai/sora-2/text-to-video", { inputs: { prompt: "waves" } }))]);
    await run(app.page, "vid");
    await waitFor(async () => {
      const view = await nodeView(app.page, "vid");
      return view?.saved && view.video?.src.startsWith("http://127.0.0.1:") && view.video.width > 0;
    }, { what: "the saved video from the media server", timeout: 30000 });
    await app.page.click(button("vid", "Play"));
    const playing = await waitFor(async () => {
      const view = await nodeView(app.page, "vid");
      return view.video.time > 0.2 && view;
    }, { what: "the video playing", timeout: 15000 });
    assert.equal(playing.video.width, 160);
    assert.equal(playing.video.paused, false);
    assert.equal(basename(decodeURIComponent(new URL(playing.video.src).pathname)).endsWith(".mp4"), true);
  });
});
