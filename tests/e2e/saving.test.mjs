// Nothing a user was shown is lost: a ten-megabyte text answer and an edit made after it are both
// there after a restart (the answer is stored with the workflow as its saved file), and a run's
// result is stored when the run ends, so the app killed just after its "Saved" toast keeps it.

import assert from "node:assert/strict";
import { existsSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { startFakeFal } from "../../tools/fake-fal/server.mjs";
import { launchApp } from "./lib/app.mjs";
import { startKeyring } from "./lib/keyring.mjs";
import { waitFor } from "./lib/page.mjs";
import { openSeeded, PROJECTS_KEY, storedNode, storedProject } from "./lib/projects.mjs";

const node = (id) => ({ css: `.react-flow__node[data-id="${id}"]` });
const inNode = (id, locator) => ({ ...locator, within: node(id) });

const textNode = (id, x, over = {}) => storedNode(id, "TextNode", { x, y: 80 }, over, { selected: !over.textInputMode });
const imageNode = (id, x) => storedNode(id, "ImageNode", { x, y: 80 }, { inputs: { prompt: "a fox" } }, { selected: true });

let fake;
let keyring;
let app;
const appEnv = () => ({ TESSALOOM_FAL_ORIGIN: fake.origin, ...keyring.env });

/** Stores one project holding `nodes` and opens it on the canvas. */
const openCanvas = (name, nodes) => openSeeded(app.page, storedProject({ id: `p-${Date.now()}`, name, createdAt: Date.now(), nodes }));

/** The app started again on the same home, after closing its window or killing it. */
async function restart({ kill = false } = {}) {
  const home = app.home;
  await (kill ? app.kill() : app.close());
  app = await launchApp({ home, env: appEnv() });
}

const storedNodeData = (id) =>
  app.session.execute(`
    const stored = JSON.parse(localStorage.getItem(arguments[1]) ?? "null");
    return stored?.state.projects.flatMap((p) => p.nodes).find((n) => n.id === arguments[0])?.data ?? null;`, id, PROJECTS_KEY);

const shownText = (id) =>
  app.session.execute(`
    const node = document.querySelector('.react-flow__node[data-id="' + arguments[0] + '"]');
    return { words: node?.querySelector(".text-node-words")?.textContent ?? null,
             editor: node?.querySelector("textarea")?.value ?? null,
             badge: document.querySelector(".save-badge")?.textContent ?? null };`, id);

const outputs = () => {
  const root = join(app.home, "Documents/Tessaloom/Outputs");
  return existsSync(root) ? readdirSync(root, { recursive: true }).filter((f) => /\.\w+$/.test(f)) : [];
};

before(async () => {
  fake = await startFakeFal();
  keyring = await startKeyring();
  app = await launchApp({ env: appEnv() });
  await app.session.evaluate(`await window.__TESSALOOM_IPC__.invoke("plugin:credentials|set", { provider: "fal", key: "e2e-key" });`);
});

after(async () => {
  await app?.kill().catch(() => {});
  app?.cleanup();
  await fake?.close();
  keyring?.stop();
});

test("a ten-megabyte answer and an edit after it are both there after a restart", async () => {
  const answer = `# Heading\n${"word ".repeat(2_000_000)}THE-END`;
  fake.scenarios.set("openrouter/router", { polls: 1, result: { status: 200, body: { output: answer } } });
  await openCanvas("Long answer", [textNode("llm", 120, { inputs: { prompt: "write a lot" } }), textNode("note", 520, { textInputMode: true })]);
  const { page } = app;
  await page.click(inNode("llm", { role: "button", name: "Run" }));
  await waitFor(async () => (await storedNodeData("llm"))?.lastSavedPath, { what: "the answer saved and stored", timeout: 60000 });

  await page.type(inNode("note", { role: "textbox", name: "Text text" }), "written after the answer");
  await waitFor(async () => {
    const shown = await shownText("note");
    return shown.badge === "Saved" && (await storedNodeData("note"))?.text === "written after the answer";
  }, { what: "the edit stored", timeout: 15000 });
  const stored = await storedNodeData("llm");
  assert.equal(stored.textFile, stored.lastSavedPath, "the answer is stored as its saved file");
  assert.ok(stored.text.length < 10_000, `with a bounded preview (${stored.text.length} characters)`);

  await restart();
  await app.page.click({ role: "button", name: "Open Long answer" });
  await app.page.waitForPath("/canvas");
  await waitFor(async () => {
    const [llm, note] = [await shownText("llm"), await shownText("note")];
    return /^2\D?000\D?003 words$/.test(llm.words ?? "") && note.editor === "written after the answer";
  }, { what: "the whole answer read back and the edit", timeout: 30000 });
});

test("a run's result is stored at once: the app killed 0.2 s after its toast keeps it", async () => {
  await openCanvas("Quick kill", [imageNode("img", 120)]);
  const before = outputs().length;
  await app.page.click(inNode("img", { role: "button", name: "Run" }));
  await app.session.evaluate(`
    await new Promise((resolve) => {
      const seen = () => document.body.textContent.includes("Image Saved") ? resolve() : requestAnimationFrame(seen);
      seen();
    });
    await new Promise((resolve) => setTimeout(resolve, 200));`);
  await restart({ kill: true });
  assert.equal(outputs().length, before + 1);
  const stored = await storedNodeData("img");
  assert.match(stored?.lastSavedPath ?? "", /Documents\/Tessaloom\/Outputs\//);
  assert.equal(stored.lastOutputUrl, stored.lastSavedPath);
  assert.equal(stored.runState, "success");
});
