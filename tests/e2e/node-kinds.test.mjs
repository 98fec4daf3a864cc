// The Text and Audio nodes in the real window, against the fake model service: a Text node's
// switch to text mode cancels its run for good, a long answer opens without freezing the window,
// a voice-cloning run shows the captured voice and saves it to the library, and an MP3 result
// plays. Media fixtures are made at test time with ffmpeg.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import http from "node:http";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, beforeEach, describe, test } from "node:test";
import { waitFor } from "./lib/page.mjs";
import { openSeeded, storedNode, storedProject } from "./lib/projects.mjs";
import { launchWithServices } from "./lib/services.mjs";

// A node on the canvas has no role or name of its own; what is inside it is found by role and name.
const node = (id) => ({ css: `.react-flow__node[data-id="${id}"]` });
const inNode = (id, locator) => ({ ...locator, within: node(id) });

/** A small MP3 made now, served on loopback the way the service's media would be. */
function serveMp3() {
  const dir = mkdtempSync(join(tmpdir(), "tessaloom-media-"));
  const file = join(dir, "tone.mp3");
  execFileSync("ffmpeg", ["-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "sine=frequency=440:duration=4",
    "-c:a", "libmp3lame", "-b:a", "64k", file]);
  const bytes = readFileSync(file);
  const server = http.createServer((req, res) => {
    res.writeHead(200, { "Content-Type": "audio/mpeg", "Content-Length": bytes.length, "Access-Control-Allow-Origin": "*" });
    res.end(req.method === "HEAD" ? undefined : bytes);
  });
  return new Promise((resolve) =>
    server.listen(0, "127.0.0.1", () =>
      resolve({
        url: `http://127.0.0.1:${server.address().port}/tone.mp3`,
        close: () => new Promise((r) => server.close(r)).then(() => rmSync(dir, { recursive: true, force: true })),
      }),
    ),
  );
}

const selectedAt = { x: 120, y: 80 };
const textNode = (id, over = {}) => storedNode(id, "TextNode", selectedAt, over, { selected: true });
const audioNode = (id, over = {}) => storedNode(id, "AudioNode", selectedAt, over, { selected: true });

/** Stores the key and one project holding `nodes`, then opens it on the canvas. */
async function openCanvas(app, nodes) {
  await app.session.evaluate(`await window.__TESSALOOM_IPC__.invoke("plugin:credentials|set", { provider: "fal", key: "e2e-key" });`);
  const now = Date.now();
  await openSeeded(app.page, storedProject({ id: `p-${now}`, name: "Nodes", createdAt: now, nodes }));
}

const sql = (app, query, values = []) =>
  app.session.evaluate(`return await window.__TESSALOOM_IPC__.invoke("plugin:sql|select",
    { db: "sqlite:tessaloom.db", query: args[0], values: args[1] }).catch((e) => "failed: " + e)`, query, values);

const outputs = (app) => {
  const root = join(app.home, "Documents/Tessaloom/Outputs");
  return existsSync(root) ? readdirSync(root, { recursive: true }).filter((f) => /\.\w+$/.test(f)) : [];
};

describe("the Text and Audio nodes in the real window", () => {
  let services;
  let fake;
  let media;
  let app;

  before(async () => {
    media = await serveMp3();
    services = await launchWithServices();
    ({ fake, app } = services);
  });
  after(async () => {
    await services?.stop();
    await media?.close();
  });
  beforeEach(() => fake.reset());

  test("switching a running Text node to text mode cancels the run: its late answer is dropped and nothing is saved", async () => {
    fake.scenarios.set("openrouter/router", { polls: 8 });
    await openCanvas(app, [textNode("t1", { inputs: { prompt: "say hi" } })]);
    const before = outputs(app).length;

    const { page } = app;
    await page.click(inNode("t1", { role: "button", name: "Run" }));
    await page.find(inNode("t1", { role: "progressbar" }));
    await page.click(inNode("t1", { role: "switch" }));
    const editor = await app.session.execute(`
      const node = document.querySelector('.react-flow__node[data-id="t1"]');
      const editor = node.querySelector("textarea.text-node-editor");
      return { editor: editor && editor.value, progress: !!node.querySelector('[role="progressbar"]') };`);
    assert.deepEqual(editor, { editor: "", progress: false });

    // The service still finishes the request; its answer must not reach the node.
    const submitted = fake.requests.find((r) => r.method === "POST" && r.path === "/openrouter/router");
    assert.ok(submitted, "the run reached the service");
    await waitFor(() => fake.requests.some((r) => r.method === "GET" && /\/requests\/[^/]+$/.test(r.path)), {
      what: "the service's answer", timeout: 30000,
    });
    await new Promise((r) => setTimeout(r, 1000));
    await page.click(inNode("t1", { role: "switch" }));
    assert.ok(await page.exists(inNode("t1", { text: "Generated text appears here" })));
    assert.ok(await page.exists(inNode("t1", { text: "Cancelled by user" })));
    assert.equal(outputs(app).length, before, "no output was saved");
  });

  test("a ten-megabyte answer shows a bounded part in the node and the whole in the viewer", async () => {
    const answer = `# Heading\n${"word ".repeat(2_000_000)}THE-END`;
    fake.scenarios.set("openrouter/router", { polls: 1, result: { status: 200, body: { output: answer } } });
    await openCanvas(app, [textNode("t2", { inputs: { prompt: "write a lot" } })]);
    const { page } = app;
    await page.click(inNode("t2", { role: "button", name: "Run" }));
    await waitFor(() => app.session.execute(`return document.querySelector('.react-flow__node[data-id="t2"] .text-node-words')?.textContent`)
      .then((words) => /^2\D?000\D?003 words$/.test(words ?? "")), { what: "the answer in the node", timeout: 60000 });
    const shown = await app.session.execute(
      `return document.querySelector('.react-flow__node[data-id="t2"] .text-node-output').textContent.length`);
    assert.ok(shown < 50_000, `the node draws a bounded part (${shown} characters)`);

    await page.click(inNode("t2", { role: "button", name: "Fullscreen" }));
    const viewer = await page.find({ role: "dialog" });
    const end = await page.evaluate(`
      const scroller = args[0].querySelector(".large-text-scroll");
      for (let i = 0; i < 20 && !scroller.textContent.includes("THE-END"); i++) {
        scroller.scrollTop = scroller.scrollHeight;
        await new Promise((r) => requestAnimationFrame(() => setTimeout(r, 50)));
      }
      return { end: scroller.textContent.includes("THE-END"), slices: scroller.querySelectorAll(".large-text-slice").length };`, viewer);
    assert.equal(end.end, true, "the viewer reaches the answer's last word");
    assert.ok(end.slices < 50, `only the visible slices are drawn (${end.slices})`);
  });

  test("a voice-cloning run shows the captured voice id, and Save puts it into the voice library", async () => {
    fake.scenarios.set("fake/voice-cloning", {
      polls: 1,
      result: { status: 200, body: { audio: { url: media.url, content_type: "audio/mpeg" }, voice_id: "vc_e2e_123456" } },
    });
    // A model without an imported schema takes the node's stored prompt.
    await openCanvas(app, [audioNode("a1", { model: { provider: "fal", id: "fake/voice-cloning" }, inputs: { prompt: "clone me" } })]);
    const { page } = app;
    await page.click(inNode("a1", { role: "button", name: "Run" }));
    await page.find(inNode("a1", { text: "vc_e2e_123456" }), { timeout: 30000 });
    await page.find(inNode("a1", { role: "img", name: "Saved" }));

    await page.click(inNode("a1", { role: "button", name: "Save" }));
    const dialog = await page.find({ role: "dialog", name: "Save Voice" });
    const field = { role: "textbox", name: "Voice Name", within: dialog };
    assert.equal(await page.property(field, "value"), "Voice vc_e2e");
    await page.clear(field);
    await page.type(field, "  E2E Narrator  ");
    await page.click({ role: "button", name: "Save Voice", within: dialog });
    await page.find(inNode("a1", { text: "Saved: E2E Narrator" }));
    const rows = await sql(app, "SELECT name, voice_id, preview_url FROM voice_profiles");
    assert.equal(rows.length, 1);
    assert.deepEqual({ name: rows[0].name, voice_id: rows[0].voice_id }, { name: "E2E Narrator", voice_id: "vc_e2e_123456" });
    assert.ok(rows[0].preview_url.startsWith(join(app.home, "Documents/Tessaloom")), "the preview is the saved file");
  });

  test("an Audio node's MP3 result plays in the window", async () => {
    fake.scenarios.set("fal-ai/minimax/speech-2.8-hd", {
      polls: 1,
      result: { status: 200, body: { audio: { url: media.url, content_type: "audio/mpeg" } } },
    });
    await openCanvas(app, [audioNode("a2", { inputs: { prompt: "read this" } })]);
    const { page } = app;
    await page.click(inNode("a2", { role: "button", name: "Run" }));
    // Played once saved, from the local media server.
    await page.find(inNode("a2", { role: "img", name: "Saved" }));
    await waitFor(() => app.session.execute(`return document.querySelector('.react-flow__node[data-id="a2"] audio')?.src`)
      .then((src) => src?.startsWith("http://127.0.0.1:")), { what: "the media server's URL" });
    await page.click(inNode("a2", { role: "button", name: "Play" }));
    const time = await waitFor(() => app.session.execute(`
      const audio = document.querySelector('.react-flow__node[data-id="a2"] audio');
      return audio.currentTime > 0.3 && { time: audio.currentTime, error: audio.error && audio.error.code };`),
    { what: "the audio's time to advance", timeout: 15000 });
    assert.equal(time.error, null);
    await page.find(inNode("a2", { role: "button", name: "Pause" }));
  });
});
