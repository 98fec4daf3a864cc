// The canvas in the real window: connections made by dragging handles, the add-node menu, undo
// after a drag, single-key shortcuts, the debounced save with its badge, project switching and
// the zoom field, all driven by WebDriver pointer and key actions.

import assert from "node:assert/strict";
import { after, before, beforeEach, describe, test } from "node:test";
import { appOrigin, launchApp } from "./lib/app.mjs";
import { centreOf, chord, click, drag, find, Keys, typeKeys } from "./lib/input.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const P1 = "11111111-1111-4111-8111-111111111111";
const P2 = "22222222-2222-4222-8222-222222222222";

const imageData = {
  kind: "ImageNode", title: "Image", runState: "idle", progress: 0, errorMessage: null, outputType: "image",
  model: { provider: "fal", id: "fal-ai/nano-banana-pro" }, inputs: { prompt: "" }, lastSavedPath: null, lastOutputUrl: null,
};
const videoData = {
  kind: "VideoNode", title: "Video", runState: "idle", progress: 0, errorMessage: null, outputType: "video",
  model: { provider: "fal", id: "fal-ai/kling-video/o3/standard/text-to-video" }, inputs: { prompt: "" }, lastSavedPath: null,
  lastOutputUrl: null, fileName: "", mimeType: "", sourcePath: "",
};
const project = (id, name, nodes, lastModified) => ({
  id, name, createdAt: 1, lastModified, nodes, edges: [], viewport: { x: 0, y: 0, zoom: 1 },
});
const seed = {
  state: {
    projects: [
      project(P1, "First", [
        { id: "ImageNode-1", type: "ImageNode", position: { x: 260, y: 200 }, data: imageData },
        { id: "VideoNode-2", type: "VideoNode", position: { x: 760, y: 200 }, data: videoData },
      ], 2),
      project(P2, "Second", [{ id: "ImageNode-9", type: "ImageNode", position: { x: 400, y: 420 }, data: imageData }], 1),
    ],
    activeProjectId: P1,
  },
  version: 1,
};

/** The open graph as the canvas draws it. */
const drawn = (session) =>
  session.execute(`
    const nodes = [...document.querySelectorAll(".react-flow__node")].map((n) => {
      const m = /translate\\(([-\\d.]+)px, ?([-\\d.]+)px\\)/.exec(n.style.transform);
      return { id: n.dataset.id, x: Number(m?.[1]), y: Number(m?.[2]) };
    });
    const edges = [...document.querySelectorAll(".react-flow__edge")].map((e) => e.dataset.id ?? e.getAttribute("data-testid"));
    return { nodes, edges, project: document.querySelector(".project-name")?.textContent, badge: document.querySelector(".save-badge")?.textContent };`);

const stored = (session) => session.execute(`return JSON.parse(localStorage.getItem("tessaloom-projects"))`);

const nodeSelector = (id) => `.react-flow__node[data-id="${id}"]`;
const outputHandle = (id) => `${nodeSelector(id)} .react-flow__handle.source`;

async function openSeeded(session) {
  // Leaving the canvas writes its pending edits; seed only after that.
  await session.navigate(`${appOrigin}/settings`);
  await session.execute(`localStorage.clear(); localStorage.setItem("tessaloom-projects", arguments[0]);`, JSON.stringify(seed));
  await session.navigate(`${appOrigin}/canvas`);
  await waitFor(async () => (await drawn(session)).nodes.length === 2, { what: "the seeded canvas" });
  // The badge starts as saved; let any start-up write settle.
  await waitFor(async () => (await drawn(session)).badge === "Saved", { what: "Saved" });
}

/** Waits until the saved project holds what `probe` looks for. */
const savedProject = (session, id, probe, what) =>
  waitFor(async () => {
    const value = await stored(session);
    const p = value?.state.projects.find((x) => x.id === id);
    return p && probe(p) && p;
  }, { what });

describe("the canvas", () => {
  let app;
  before(async () => {
    app = await launchApp();
    await waitFor(() => app.session.execute(`return document.readyState === "complete"`), { what: "page" });
  });
  after(async () => {
    await app?.kill();
    app?.cleanup();
  });
  beforeEach(() => openSeeded(app.session));

  test("wires two nodes by dragging from an output handle onto an input handle", async () => {
    const s = app.session;
    const from = await centreOf(s, outputHandle("ImageNode-1"));
    const to = await centreOf(s, `${nodeSelector("VideoNode-2")} .react-flow__handle.target[data-handleid="port:prompt"]`);
    await drag(s, from, to);
    const p = await savedProject(s, P1, (x) => x.edges.length === 1, "the saved edge");
    assert.match(p.edges[0].id, /^e-ImageNode-1-VideoNode-2-\d+$/);
    assert.equal(p.edges[0].targetHandle, "port:prompt");
    assert.equal(p.edges[0].type, "output");
    assert.deepEqual(p.edges[0].data, { portType: "text" });
    assert.equal((await drawn(s)).edges.length, 1);
  });

  test("an output dropped on the pane opens the add-node menu; Video adds a wired video node", async () => {
    const s = app.session;
    const from = await centreOf(s, outputHandle("ImageNode-1"));
    await drag(s, from, { x: from.x + 150, y: from.y + 260 });
    await find(s, ".add-node-menu");
    await click(s, '.add-node-menu button[role="menuitem"]:nth-of-type(2)');
    const p = await savedProject(s, P1, (x) => x.nodes.length === 3 && x.edges.length === 1, "the new video node");
    const added = p.nodes[2];
    assert.equal(added.type, "VideoNode");
    assert.equal(p.edges[0].id, `e-ImageNode-1-${added.id}`);
    assert.equal(p.edges[0].targetHandle, "port:image_url");
    assert.deepEqual(p.edges[0].data, { portType: "image" });
    assert.equal(await s.execute(`return document.querySelector(".add-node-menu")`), null);
  });

  test("Ctrl+Z after a drag puts the node back where the drag began; Ctrl+Y moves it again", async () => {
    const s = app.session;
    const before = (await drawn(s)).nodes.find((n) => n.id === "ImageNode-1");
    const grip = await centreOf(s, `${nodeSelector("ImageNode-1")}`);
    // Press on the node's upper edge, away from its controls.
    const start = { x: grip.x, y: (await s.execute(`return document.querySelector(arguments[0]).getBoundingClientRect().top + 8`, nodeSelector("ImageNode-1"))) };
    await drag(s, start, { x: start.x + 120, y: start.y + 90 });
    const moved = (await drawn(s)).nodes.find((n) => n.id === "ImageNode-1");
    // The canvas starts a drag on the first move past its threshold, so the node trails by one step.
    assert.ok(moved.x - before.x >= 100 && moved.y - before.y >= 75, JSON.stringify({ before, moved }));
    await chord(s, Keys.CONTROL, "z");
    const undone = await waitFor(async () => {
      const n = (await drawn(s)).nodes.find((x) => x.id === "ImageNode-1");
      return n.x === before.x && n.y === before.y && n;
    }, { what: "the node back in place" });
    assert.deepEqual([undone.x, undone.y], [before.x, before.y]);
    await chord(s, Keys.CONTROL, "y");
    await waitFor(async () => (await drawn(s)).nodes.find((x) => x.id === "ImageNode-1").x === moved.x, { what: "redo" });
  });

  test('"i" adds an image node at the centre of the window, and types an i inside a text box', async () => {
    const s = app.session;
    await s.execute(`document.activeElement?.blur()`);
    await typeKeys(s, "i");
    const added = await waitFor(async () => {
      const g = await drawn(s);
      return g.nodes.length === 3 && g.nodes[2];
    }, { what: "the added node" });
    assert.match(added.id, /^ImageNode-\d+$/);
    const size = await s.execute(`return [innerWidth, innerHeight]`);
    assert.deepEqual([added.x, added.y], [size[0] / 2, size[1] / 2], "its top-left corner is under the window's centre");

    // A prompt box of a node when the node view has one, else the palette's search field.
    const box = await s.execute(`return !!document.querySelector(".react-flow__node textarea")`)
      ? ".react-flow__node textarea"
      : ".node-palette input";
    if (box === ".node-palette input") await click(s, 'button[title="Add Node"]');
    await click(s, box);
    await typeKeys(s, "i");
    assert.equal(await s.execute(`return document.querySelector(arguments[0]).value.endsWith("i")`, box), true);
    assert.equal((await drawn(s)).nodes.length, 3);
  });

  test("the project is rewritten about 600 ms after the last edit; the badge goes Unsaved, Saving…, Saved", async () => {
    const s = app.session;
    await s.execute(`
      window.__badge = [];
      new MutationObserver(() => {
        const text = document.querySelector(".save-badge")?.textContent;
        if (window.__badge.at(-1) !== text) window.__badge.push(text);
      }).observe(document.querySelector(".canvas-top-right"), { subtree: true, childList: true, characterData: true });
      window.__writes = [];
      const set = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key === "tessaloom-projects") window.__writes.push(performance.now());
        return set.call(this, key, value);
      };
      window.__lastEdit = 0;
      addEventListener("keyup", () => (window.__lastEdit = performance.now()), true);`);
    await typeKeys(s, "t");
    const result = await waitFor(() => s.execute(`return window.__writes.length && { writes: window.__writes, last: window.__lastEdit, badge: window.__badge }`), { what: "the write" });
    const delay = result.writes[0] - result.last;
    assert.ok(delay >= 600 && delay < 1200, `written ${delay} ms after the edit`);
    await waitFor(async () => (await drawn(s)).badge === "Saved", { what: "Saved" });
    const badge = await s.execute(`return window.__badge`);
    assert.deepEqual(badge.slice(-3), ["Unsaved", "Saving…", "Saved"]);
    const p = (await stored(s)).state.projects.find((x) => x.id === P1);
    assert.equal(p.nodes.length, 3);
  });

  test("switching projects and pressing Ctrl+Z changes nothing", async () => {
    const s = app.session;
    const grip = await s.execute(`const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + 8) };`, nodeSelector("ImageNode-1"));
    await drag(s, grip, { x: grip.x + 60, y: grip.y + 60 });
    await click(s, ".project-bar-menu");
    await click(s, '[role="menuitem"]:nth-of-type(2), [role="menuitemradio"]:nth-of-type(2)');
    await waitFor(async () => (await drawn(s)).project === "Second", { what: "the second project" });
    const before = await drawn(s);
    await s.execute(`document.activeElement?.blur()`);
    await chord(s, Keys.CONTROL, "z");
    await new Promise((r) => setTimeout(r, 300));
    const after = await drawn(s);
    assert.deepEqual(after.nodes, before.nodes);
    assert.deepEqual(after.nodes.map((n) => n.id), ["ImageNode-9"]);
    // The first project was written with its moved node before the switch.
    const first = (await stored(s)).state.projects.find((x) => x.id === P1);
    assert.ok(first.nodes[0].position.x > 300, `written at ${first.nodes[0].position.x}`);
  });

  test('the zoom field accepts "150" typed digit by digit', async () => {
    const s = app.session;
    await click(s, '.zoom-field input');
    await s.execute(`document.querySelector(".zoom-field input").select()`);
    await typeKeys(s, "150");
    const zoom = await waitFor(() => s.execute(`
      const m = /scale\\(([\\d.]+)\\)/.exec(document.querySelector(".react-flow__viewport").style.transform);
      return m && Number(m[1]) === 1.5 && Number(m[1]);`), { what: "zoom 1.5" });
    assert.equal(zoom, 1.5);
    assert.equal(await s.execute(`return document.querySelector(".zoom-field input").value`), "150");
    await chord(s, Keys.ESCAPE);
    assert.equal(await s.execute(`return document.querySelector(".zoom-field input").value`), "150");
  });
});
