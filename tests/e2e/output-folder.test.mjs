// The output folder chosen in Settings → Output, in the real window: a folder is picked in the
// desktop's folder chooser (answered with the keyboard), saved, and the next result lands in that
// folder's day folder and shows on its node, through the media server and in the gallery. A
// hidden folder is refused with the reason. "Use Default" brings the next result back under
// Documents, while the gallery still shows the earlier one.

import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";
import { appOrigin } from "./lib/app.mjs";
import { Keys, waitFor } from "./lib/page.mjs";
import { openSeeded, storedNode, storedProject } from "./lib/projects.mjs";
import { launchWithServices } from "./lib/services.mjs";

const xdotool = (...args) => promisify(execFile)("xdotool", args);
const PROJECT_ID = "5d1f0c3a-8e2b-4f7d-a6c9-1b2e3f4a5b6c";
const imageNode = { css: '.react-flow__node[data-id="img"]' };

function localDay(date = new Date()) {
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

/** Presses Browse and answers the folder chooser by typing the folder's path, as a user may. */
async function chooseFolder(page, folder) {
  await page.click({ role: "button", name: "Browse" });
  const { stdout } = await waitFor(() => xdotool("search", "--name", "^Choose Output Directory$").catch(() => false), {
    what: "the folder chooser",
  });
  const window = stdout.trim().split("\n")[0];
  await xdotool("windowfocus", "--sync", window);
  // From the home folder (the chooser opens on its recent files, where nothing can be chosen).
  await xdotool("key", "--clearmodifiers", "alt+Home");
  await xdotool("key", "--clearmodifiers", "ctrl+l");
  await xdotool("type", "--delay", "10", folder);
  await xdotool("key", "--clearmodifiers", "Return");
  await waitFor(() => xdotool("search", "--name", "^Choose Output Directory$").then(() => false, () => true), {
    what: "the folder chooser to close",
  });
}

async function saveSettings(page) {
  await page.click({ role: "button", name: "Save Settings" });
  await page.find({ role: "button", name: "Saved" });
}

/** One Image node on the canvas, run from its prompt; resolves to the saved file's path. */
async function runImageNode(app, prompt) {
  const { page } = app;
  const nodes = [storedNode("img", "ImageNode", { x: 0, y: 0 })];
  await openSeeded(page, storedProject({ id: PROJECT_ID, name: "Output folder", nodes, viewport: { x: 40, y: 80, zoom: 1 } }));
  await page.click({ css: '.react-flow__node[data-id="img"] .node-preview' });
  await page.type({ role: "textbox", name: "Prompt", within: imageNode }, `${prompt}${Keys.Enter}`);
  const src = await waitFor(
    () => page.execute(`
      const n = document.querySelector('.react-flow__node[data-id="img"]');
      const img = n && n.querySelector('img[alt="Generated output"]');
      return img && img.naturalWidth > 0 && n.querySelector(".saved-mark") ? img.getAttribute("src") : null;`),
    { what: "the saved picture on the node", timeout: 30000 },
  );
  return decodeURIComponent(src.slice("asset://localhost/".length));
}

/** The gallery's tiles: each one's label and whether its picture was drawn. */
async function galleryTiles(page) {
  await page.click({ role: "button", name: "Gallery" });
  await page.find({ role: "list", name: "Saved generations" });
  return waitFor(
    () => page.execute(`
      const tiles = [...document.querySelectorAll(".gallery-tile")].map((t) => ({
        label: t.getAttribute("aria-label"),
        drawn: (t.querySelector("img")?.naturalWidth ?? 0) > 0,
      }));
      return tiles.length && tiles.every((t) => t.drawn) ? tiles : null;`),
    { what: "every gallery tile drawn" },
  );
}

describe("the output folder a user chooses", () => {
  let services;
  let app;
  before(async () => {
    services = await launchWithServices();
    ({ app } = services);
  });
  after(async () => {
    await services?.stop();
  });

  test("results go to the chosen folder's day folder, and back under Documents after Use Default", async () => {
    const { page, session } = app;
    const renders = join(app.home, "Renders");
    const hidden = join(app.home, ".renders");
    mkdirSync(renders);
    mkdirSync(hidden);

    await session.navigate(`${appOrigin}/settings`);
    await page.click({ role: "button", name: "Output" });
    await page.find({ text: "Where generated images, videos, and audio will be saved on your device." });

    // A hidden folder is refused with the reason and not kept.
    await chooseFolder(page, hidden);
    await page.find({ text: /cannot hold results/ });
    const [refusal] = await page.texts({ text: /cannot hold results/ });
    assert.match(refusal, /^“.*\.renders” cannot hold results: .*no hidden folder/);
    assert.equal(await page.exists({ text: hidden }), false);

    await chooseFolder(page, renders);
    await page.find({ text: renders });
    assert.equal(await page.exists({ text: /cannot hold results/ }), false);
    await saveSettings(page);

    const chosenFile = await runImageNode(app, "a fox in the chosen folder");
    assert.equal(dirname(chosenFile), join(renders, localDay()));
    assert.ok(existsSync(chosenFile));
    assert.equal(existsSync(join(app.home, "Documents/Tessaloom/Outputs", localDay())), false);
    // The media server, which the players stream from, serves it too.
    const port = await page.evaluate(`return await window.__TESSALOOM_IPC__.invoke("get_media_server_port");`);
    const served = await fetch(`http://127.0.0.1:${port}/${encodeURIComponent(chosenFile)}`);
    assert.equal(served.status, 200);
    assert.deepEqual(Buffer.from(await served.arrayBuffer()), readFileSync(chosenFile));
    const tiles = await galleryTiles(page);
    assert.deepEqual(tiles.map((t) => t.label.includes("a fox in the chosen folder")), [true]);

    // Back to the default.
    await session.navigate(`${appOrigin}/settings`);
    await page.click({ role: "button", name: "Output" });
    await page.find({ text: renders });
    await page.click({ role: "button", name: "Use Default" });
    await page.find({ text: "~/Documents/Tessaloom/Outputs" });
    await saveSettings(page);

    const defaultFile = await runImageNode(app, "a fox at home");
    assert.equal(dirname(defaultFile), join(app.home, "Documents/Tessaloom/Outputs", localDay()));
    assert.ok(existsSync(defaultFile));
    // Both tiles are drawn: what was saved in the chosen folder is still shown.
    assert.equal((await galleryTiles(page)).length, 2);
  });
});
