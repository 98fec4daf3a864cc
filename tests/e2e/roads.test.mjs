// The main road through the real window, by pointer and keyboard as a user walks it: a new
// workflow from the dashboard, a Text node from the palette and an Image node by its shortcut,
// the text wired into the Image node's prompt by dragging between handles, a run against the
// fake model service, and the result on the node, on disk and in the gallery.
// Then: another project and back, the window closed, the app started again on the same home, and
// every project, node, edge, output and gallery tile as it was.
// Then: the gallery tile dragged back onto the canvas as a Media Upload node, wired into a second
// Image node, which runs through the edit endpoint.
// Then: a Text node in LLM mode with the picture wired runs through the vision route and shows
// its answer as Markdown.
// Then: an Audio node on a voice-cloning model, chosen in the model browser, runs and its voice
// is saved under a name; the voice is in Settings → Voice Library and, in a workflow of an older
// version with a Replicate speech model, in the parameter panel's voice picker, chosen by keyboard.
// With TESSALOOM_DOCS_SCREENSHOT set, the finished canvas is also saved there (docs/make-screenshot).

import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { after, before, test } from "node:test";
import { startFakeFal } from "../../tools/fake-fal/server.mjs";
import { launchApp } from "./lib/app.mjs";
import { startKeyring } from "./lib/keyring.mjs";
import { Keys, waitFor } from "./lib/page.mjs";

const nodeOfKind = (kind) => ({ css: `.react-flow__node-${kind}` });
const within = (kind, locator) => ({ ...locator, within: nodeOfKind(kind) });
const outputHandleOf = (kind) => ({ css: `.react-flow__node-${kind} .react-flow__handle.source` });
const inputHandleOf = (kind, port) => ({ css: `.react-flow__node-${kind} .react-flow__handle.target[data-handleid="${port}"]` });

function localDay(date = new Date()) {
  const pad = (n) => String(n).padStart(2, "0");
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}`;
}

let fake;
let keyring;
let app;
const appEnv = () => ({ TESSALOOM_FAL_ORIGIN: fake.origin, TESSALOOM_REPLICATE_API_BASE: `${fake.origin}/replicate/v1`, ...keyring.env });

/** What the open canvas shows of the main road's workflow. */
const shownWorkflow = (page) =>
  page.execute(`
    const image = document.querySelector('.react-flow__node-ImageNode img[alt="Generated output"]');
    return {
      kinds: [...document.querySelectorAll(".react-flow__node")].map((n) => [...n.classList].find((c) => c.startsWith("react-flow__node-") && c !== "react-flow__node-default")).sort(),
      edges: document.querySelectorAll(".react-flow__edge").length,
      text: document.querySelector('.react-flow__node-TextNode textarea')?.value ?? null,
      picture: image && image.naturalWidth > 0 ? image.getAttribute("src") : null,
    };`);

before(async () => {
  fake = await startFakeFal();
  keyring = await startKeyring();
  app = await launchApp({ env: appEnv() });
  // The key is already in the keyring, as after the settings page saved it.
  await app.page.evaluate(`await window.__TESSALOOM_IPC__.invoke("plugin:credentials|set", { provider: "fal", key: "e2e-key" });
    await window.__TESSALOOM_IPC__.invoke("plugin:credentials|set", { provider: "replicate", key: "r8_e2e" });`);
  await app.session.navigate("tessaloom://localhost/");
});

after(async () => {
  await app?.kill().catch(() => {});
  app?.cleanup();
  await fake?.close();
  keyring?.stop();
});

test("a prompt written in a Text node, wired into an Image node, makes a picture that is shown, saved and listed", async () => {
  const { page } = app;

  // A new workflow from the dashboard.
  await page.click({ role: "button", name: "New" });
  await page.type({ role: "textbox", name: "Workflow name" }, `Fox study${Keys.Enter}`);
  await page.waitForPath("/canvas");

  // A Text node from the palette, switched to text mode and moved aside by its header.
  await page.click({ role: "button", name: "Add Node" });
  await page.type({ role: "textbox", name: "Search nodes" }, "text");
  await page.click({ role: "button", name: /^Text\b/, within: { role: "region", name: "Add Node" } });
  await page.find(nodeOfKind("TextNode"));
  await page.settled(nodeOfKind("TextNode"));
  // A node shows its header controls under the pointer.
  await page.hover(nodeOfKind("TextNode"));
  await page.click(within("TextNode", { role: "switch", name: "Switch to Text Input mode" }));
  const text = await page.rect(nodeOfKind("TextNode"));
  await page.drag({ at: nodeOfKind("TextNode"), x: -text.width / 2 + 40, y: -text.height / 2 + 12 }, { x: 120, y: 220 });

  // An Image node by its shortcut, at the centre.
  await page.click({ x: 700, y: 120 });
  await page.press("i");
  await page.find(nodeOfKind("ImageNode"));

  await page.type(within("TextNode", { role: "textbox", name: "Text text" }), "a red fox in the snow");
  await page.drag(outputHandleOf("TextNode"), inputHandleOf("ImageNode", "port:prompt"));
  await page.find({ css: ".react-flow__edge" });

  // Run the Image node from its button.
  await page.click(nodeOfKind("ImageNode"));
  await page.click(within("ImageNode", { role: "button", name: "Run" }));

  const picture = await waitFor(
    () => page.execute(`
      const n = document.querySelector(".react-flow__node-ImageNode");
      const img = n && n.querySelector('img[alt="Generated output"]');
      return img && img.naturalWidth > 0 && n.querySelector(".saved-mark") ? img.getAttribute("src") : null;`),
    { what: "the saved picture on the Image node", timeout: 45000 },
  );
  const file = decodeURIComponent(picture.slice("asset://localhost/".length));
  assert.equal(dirname(file), join(app.home, "Documents/Tessaloom/Outputs", localDay()));
  assert.ok(existsSync(file), "the picture is on disk");
  const submit = fake.requests.find((r) => r.method === "POST" && r.path === "/fal-ai/nano-banana-pro");
  assert.deepEqual(JSON.parse(submit.body), { prompt: "a red fox in the snow" });

  // The gallery lists it.
  await page.click({ role: "button", name: "Gallery" });
  const tile = await page.find({ role: "listitem", within: { role: "list", name: "Saved generations" } });
  assert.match(await page.attribute(tile, "aria-label"), /a red fox in the snow/);
  // The panel slides in over the rail; close it with its own button once it stands still.
  await page.settled({ css: ".gallery-panel" });
  await page.click({ role: "button", name: "Close gallery" });
  await page.waitForGone({ role: "list", name: "Saved generations" });

  if (process.env.TESSALOOM_DOCS_SCREENSHOT) {
    // The picture for the README: the panel slid away and the project saved.
    await page.find({ text: "Saved" });
    await new Promise((resolve) => setTimeout(resolve, 1000));
    await page.screenshot(process.env.TESSALOOM_DOCS_SCREENSHOT);
  }
});

test("another project and back, then a restart, keep every project, node, edge, output and gallery tile", async () => {
  let { page } = app;
  const before = await waitFor(async () => {
    const shown = await shownWorkflow(page);
    return shown.picture && shown;
  }, { what: "the finished workflow" });
  assert.deepEqual(before.kinds, ["react-flow__node-ImageNode", "react-flow__node-TextNode"]);
  assert.equal(before.edges, 1);
  assert.equal(before.text, "a red fox in the snow");

  await page.click({ role: "button", name: "Project menu" });
  await page.click({ role: "menuitem", name: "New project" });
  await waitFor(async () => (await shownWorkflow(page)).kinds.length === 0, { what: "the new, empty project" });
  await page.click({ role: "button", name: "Project menu" });
  await page.click({ role: /^menuitem(radio)?$/, name: "Fox study" });
  await waitFor(async () => {
    const shown = await shownWorkflow(page);
    return shown.picture === before.picture && shown.edges === 1 && shown.text === before.text;
  }, { what: "the first project again" });

  // Close the window as a user does, and start the app again on the same home.
  const home = app.home;
  await app.close();
  app = await launchApp({ home, env: appEnv() });
  page = app.page;
  await page.click({ role: "button", name: "Open Fox study" });
  await page.waitForPath("/canvas");
  const after = await waitFor(async () => {
    const shown = await shownWorkflow(page);
    return shown.picture && shown.edges === 1 && shown;
  }, { what: "the workflow after the restart" });
  assert.deepEqual(after, before);

  await page.click({ role: "button", name: "Project menu" });
  assert.equal((await page.findAll({ role: /^menuitem(radio)?$/, name: /^(Fox study|Untitled Workflow)$/ })).length, 2);
  await page.press("Escape");
  await page.click({ role: "button", name: "Gallery" });
  const tile = await page.find({ role: "listitem", within: { role: "list", name: "Saved generations" } });
  assert.match(await page.attribute(tile, "aria-label"), /a red fox in the snow/);
});

test("a gallery tile dragged onto the canvas feeds a second Image node, which runs through the edit endpoint", async () => {
  const { page } = app;
  const ids = (kind) => page.execute(`return [...document.querySelectorAll(".react-flow__node-" + arguments[0])].map((n) => n.dataset.id)`, kind);
  await page.settled({ css: ".gallery-panel" });
  await page.dragWithSystemPointer({ role: "listitem", within: { role: "list", name: "Saved generations" } }, { x: 560, y: 150 });
  const [upload] = await waitFor(async () => {
    const found = await ids("MediaUploadNode");
    return found.length === 1 && found;
  }, { what: "the Media Upload node from the tile" });
  await page.press("Escape");
  await page.waitForGone({ role: "complementary", name: "Gallery" });

  // A second Image node by its key: the first, which stands at the centre, moves aside for it.
  const [first] = await ids("ImageNode");
  await page.drag({ css: `.react-flow__node[data-id="${first}"]` }, { x: 1060, y: 560 });
  // Right after a drag and drop, the node still lands where the pointer left it.
  const centreOfFirst = await page.execute(`const e = document.querySelector('.react-flow__node[data-id="' + arguments[0] + '"]');
    if (!e) return null; const r = e.getBoundingClientRect(); return [r.left + r.width / 2, r.top + r.height / 2];`, first);
  assert.ok(centreOfFirst && Math.abs(centreOfFirst[0] - 1060) <= 1 && Math.abs(centreOfFirst[1] - 560) <= 1, `the dragged node's centre: ${centreOfFirst}`);
  await page.click({ x: 450, y: 740 });
  await page.press("i");
  const second = await waitFor(async () => (await ids("ImageNode")).find((id) => id !== first), { what: "the second Image node" });
  const node = { css: `.react-flow__node[data-id="${second}"]` };
  await page.drag({ css: `.react-flow__node[data-id="${upload}"] .react-flow__handle.source` },
    { css: `.react-flow__node[data-id="${second}"] .react-flow__handle.target[data-handleid="port:image_urls"]` });
  await waitFor(async () => (await page.findAll({ css: ".react-flow__edge" })).length === 2, { what: "the second wire" });

  await page.click(node);
  await page.type({ role: "textbox", name: "Prompt", within: node }, `make it blue${Keys.Enter}`);
  const submit = await waitFor(() => fake.requests.find((r) => r.method === "POST" && r.path === "/fal-ai/nano-banana-pro/edit"), {
    what: "the edit request", timeout: 45000,
  });
  const input = JSON.parse(submit.body);
  assert.equal(input.prompt, "make it blue");
  assert.equal(input.image_urls.length, 1);
  await waitFor(
    () => page.execute(`const img = document.querySelector('.react-flow__node[data-id="' + arguments[0] + '"] img[alt="Generated output"]');
      return !!img && img.naturalWidth > 0;`, second),
    { what: "the edited picture", timeout: 45000 },
  );
});

test("a Text node in LLM mode with a picture wired runs through the vision route and shows Markdown", async () => {
  const { page } = app;
  const ids = (kind) => page.execute(`return [...document.querySelectorAll(".react-flow__node-" + arguments[0])].map((n) => n.dataset.id)`, kind);
  const byId = (id) => ({ css: `.react-flow__node[data-id="${id}"]` });
  // Make room at the centre, where new nodes go.
  const images = await ids("ImageNode");
  const centre = await page.execute(`
    const w = innerWidth / 2, h = innerHeight / 2;
    const n = [...document.querySelectorAll(".react-flow__node-ImageNode")].find((e) => {
      const r = e.getBoundingClientRect(); return r.left < w && r.right > w && r.top < h && r.bottom > h; });
    return n ? n.dataset.id : null;`);
  if (centre) await page.drag(byId(centre), { x: 1060, y: 250 });
  const [upload] = await ids("MediaUploadNode");
  const texts = await ids("TextNode");

  await page.click({ role: "button", name: "Add Node" });
  await page.type({ role: "textbox", name: "Search nodes" }, "text");
  await page.click({ role: "button", name: /^Text\b/, within: { role: "region", name: "Add Node" } });
  const llm = await waitFor(async () => (await ids("TextNode")).find((id) => !texts.includes(id)), { what: "the LLM Text node" });
  await page.drag({ css: `.react-flow__node[data-id="${upload}"] .react-flow__handle.source` },
    { css: `.react-flow__node[data-id="${llm}"] .react-flow__handle.target[data-handleid^="port:image"]` });
  await waitFor(async () => (await page.findAll({ css: ".react-flow__edge" })).length === 3, { what: "the picture wired in" });

  await page.click({ at: byId(llm), x: 0, y: 0 });
  await page.type({ role: "textbox", name: "Prompt", within: byId(llm) }, `Describe it in **bold**${Keys.Enter}`);
  const submit = await waitFor(() => fake.requests.find((r) => r.method === "POST" && r.path === "/openrouter/router/vision"), {
    what: "the vision request", timeout: 45000,
  });
  const input = JSON.parse(submit.body);
  assert.equal(input.prompt, "Describe it in **bold**");
  // The node shows the answer's text; its full-screen viewer draws it as Markdown.
  await waitFor(
    () => page.execute(`return document.querySelector('.react-flow__node[data-id="' + arguments[0] + '"] .text-node-output')?.textContent`, llm)
      .then((text) => text === "Echo: Describe it in **bold**"),
    { what: "the answer on the node", timeout: 45000 },
  );
  // The wire into the node may cross its corner button, so reach it from the keyboard.
  await page.hover(byId(llm));
  const fullscreen = await page.find({ role: "button", name: "Fullscreen", within: byId(llm) });
  await page.execute(`arguments[0].focus()`, fullscreen);
  await page.press("Enter");
  const strong = await page.find({ css: ".markdown-prose strong", within: { role: "dialog" } });
  assert.equal(await page.text(strong), "bold");
  assert.ok(images.length >= 2);
});

test("a voice-cloning run saves a voice that the voice library and the voice picker then offer", async () => {
  const { page } = app;
  const ids = (kind) => page.execute(`return [...document.querySelectorAll(".react-flow__node-" + arguments[0])].map((n) => n.dataset.id)`, kind);
  const byId = (id) => ({ css: `.react-flow__node[data-id="${id}"]` });

  // The Markdown viewer of the walk before is still open.
  await page.press("Escape");
  await page.waitForGone({ role: "dialog" });
  await waitFor(async () => !(await page.execute(`return !!document.querySelector(".dialog-overlay")`)), { what: "the backdrop gone" });

  // A new project holding one Audio node from the palette.
  await page.click({ role: "button", name: "Project menu" });
  await page.click({ role: "menuitem", name: "New project" });
  await waitFor(async () => (await page.findAll({ css: ".react-flow__node" })).length === 0, { what: "the empty project" });
  await page.click({ role: "button", name: "Add Node" });
  await page.type({ role: "textbox", name: "Search nodes" }, "audio");
  await page.click({ role: "button", name: /^Audio\b/, within: { role: "region", name: "Add Node" } });
  const [audio] = await waitFor(async () => {
    const found = await ids("AudioNode");
    return found.length === 1 && found;
  }, { what: "the Audio node" });
  const node = byId(audio);

  // Its model menu, then the browser, by keyboard: the voice-cloning model.
  await page.click({ at: node, x: 0, y: 0 });
  const menu = await page.find({ role: "button", name: "Model", within: node });
  await page.execute(`arguments[0].focus()`, menu);
  await page.press("Enter");
  await page.find({ role: "menuitem", name: "Browse Fal Models" });
  await page.press("End");
  await page.press("Enter");
  await page.find({ role: "dialog", name: "Browse Fal Audio Models" });
  await page.type({ role: "searchbox", name: "Search audio models…" }, "voice cloning");
  const card = await page.find({ role: "button", name: /fal-ai\/minimax\/voice-cloning/ });
  await page.execute(`arguments[0].focus()`, card);
  await page.press("Enter");
  await page.waitForGone({ role: "dialog", name: "Browse Fal Audio Models" });
  await waitFor(async () => !(await page.execute(`return !!document.querySelector(".dialog-overlay")`)), { what: "the backdrop gone" });
  await page.find({ text: "fal-ai/minimax/voice-cloning", within: { role: "region", name: "Parameters" } });

  await page.type({ role: "textbox", name: "Prompt", within: node }, `Hello from my own voice${Keys.Enter}`);
  const submit = await waitFor(() => fake.requests.find((r) => r.method === "POST" && r.path === "/fal-ai/minimax/voice-cloning"), {
    what: "the voice-cloning request", timeout: 45000,
  });
  assert.equal(JSON.parse(submit.body).prompt, "Hello from my own voice");

  // The captured voice, saved under a name in the node's dialog.
  const strip = { css: ".voice-id-strip", within: node };
  await page.find(strip, { timeout: 45000 });
  const voiceId = await page.text({ css: ".voice-id-value", within: node });
  assert.match(voiceId, /^clone-[0-9a-f]{8}$/);
  await page.click({ role: "button", name: "Save", within: node });
  const dialog = await page.find({ role: "dialog", name: "Save Voice" });
  assert.equal(await page.property({ role: "textbox", name: "Voice Name", within: dialog }, "value"), `Voice ${voiceId.slice(0, 6)}`);
  await page.clear({ role: "textbox", name: "Voice Name", within: dialog });
  await page.type({ role: "textbox", name: "Voice Name", within: dialog }, "  Narrator  ");
  await page.click({ role: "button", name: "Save Voice" });
  await page.waitForGone({ role: "dialog", name: "Save Voice" });
  await page.find({ text: "Saved: Narrator", within: node });

  // Settings → Voice Library lists it.
  await page.click({ role: "button", name: "Settings" });
  await page.waitForPath("/settings");
  await page.click({ role: "button", name: "Voice Library" });
  const name = await page.find({ role: "textbox", name: "Voice name" });
  assert.equal(await page.property(name, "value"), "Narrator");
  assert.ok(await page.exists({ text: voiceId }));

  // A workflow from an older version, on a Replicate speech model, as it was stored then.
  await page.execute(`
    const stored = JSON.parse(localStorage.getItem("tessaloom-projects"));
    stored.state.projects.push({ id: "older-narration", name: "Older narration", createdAt: 1, lastModified: 1, edges: [],
      viewport: { x: 0, y: 0, zoom: 1 },
      nodes: [{ id: "speech", type: "AudioNode", position: { x: 120, y: 120 }, data: { kind: "AudioNode", title: "Audio", outputType: "audio",
        model: { owner: "minimax", name: "speech-02-hd", version: "latest" }, inputs: { text: "Good evening" },
        runState: "idle", progress: 0, errorMessage: null, lastOutputUrl: null, lastSavedPath: null } }] });
    localStorage.setItem("tessaloom-projects", JSON.stringify(stored));`);
  await app.session.navigate("tessaloom://localhost/");
  await page.click({ role: "button", name: "Open Older narration" });
  await page.waitForPath("/canvas");
  await page.click({ at: byId("speech"), x: 0, y: 0 });
  const panel = { role: "region", name: "Parameters" };
  const field = await page.find({ role: "textbox", name: "Voice ID", within: panel }, { timeout: 30000 });
  assert.ok(fake.requests.some((r) => r.method === "GET" && r.path === "/replicate/v1/models/minimax/speech-02-hd"), "the schema came from Replicate");

  // From the field, Tab reaches the saved-voices menu; arrows and Enter choose the voice.
  await page.execute(`arguments[0].focus()`, field);
  await page.press("Tab");
  assert.ok(await page.isFocused({ role: "button", name: "Saved voices", within: panel }));
  await page.press("Enter");
  await page.find({ role: "menuitemradio", name: /^Narrator/ });
  await page.press("ArrowDown");
  await page.press("Enter");
  await waitFor(async () => (await page.property({ role: "textbox", name: "Voice ID", within: panel }, "value")) === voiceId, {
    what: "the chosen voice in the field",
  });
});
