// The canvas in the real window: connections made by dragging handles, the add-node menu, undo
// after a drag, single-key shortcuts, the debounced save with its badge, project switching and
// the zoom field, all driven by WebDriver pointer and key actions.

import assert from "node:assert/strict";
import { execFile, spawnSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, beforeEach, describe, test } from "node:test";
import { promisify } from "node:util";
import { appOrigin, launchApp, makeHome, repo } from "./lib/app.mjs";
import { waitFor } from "./lib/page.mjs";
import { openSeeded, PROJECTS_KEY, storedNode, storedProject } from "./lib/projects.mjs";

const P1 = "11111111-1111-4111-8111-111111111111";
const P2 = "22222222-2222-4222-8222-222222222222";

const SEEDED = [
  storedProject({ id: P1, name: "First", lastModified: 2, nodes: [
    storedNode("ImageNode-1", "ImageNode", { x: 260, y: 200 }),
    storedNode("VideoNode-2", "VideoNode", { x: 760, y: 200 }),
  ] }),
  storedProject({ id: P2, name: "Second", nodes: [storedNode("ImageNode-9", "ImageNode", { x: 400, y: 420 })] }),
];

/** The open graph as the canvas draws it: node positions and edges have no other reading. */
const drawn = (page) =>
  page.execute(`
    const nodes = [...document.querySelectorAll(".react-flow__node")].map((n) => {
      const m = /translate\\(([-\\d.]+)px, ?([-\\d.]+)px\\)/.exec(n.style.transform);
      return { id: n.dataset.id, x: Number(m?.[1]), y: Number(m?.[2]) };
    });
    const edges = [...document.querySelectorAll(".react-flow__edge")].map((e) => e.dataset.id ?? e.getAttribute("data-testid"));
    return { nodes, edges };`);

const badge = { text: /^(Saved|Unsaved|Saving…)$/ };
const stored = (page) => page.execute(`return JSON.parse(localStorage.getItem(arguments[0]))`, PROJECTS_KEY);

// Nodes and handles carry no role or name of their own.
const node = (id) => ({ css: `.react-flow__node[data-id="${id}"]` });
const outputHandle = (id) => ({ css: `.react-flow__node[data-id="${id}"] .react-flow__handle.source` });
const inputHandle = (id, port) => ({ css: `.react-flow__node[data-id="${id}"] .react-flow__handle.target[data-handleid="${port}"]` });

/** A point on the node's upper edge, away from its controls, where a press drags it. */
async function grip(page, id) {
  const r = await page.rect(node(id));
  return { x: Math.round(r.x + r.width / 2), y: Math.round(r.y + 8) };
}

async function openFirst(page) {
  await openSeeded(page, SEEDED, { clear: true });
  // The badge starts as saved; let any start-up write settle.
  await waitFor(async () => (await page.text(badge)) === "Saved", { what: "Saved" });
}

/** Waits until the saved project holds what `probe` looks for. */
const savedProject = (page, id, probe, what) =>
  waitFor(async () => {
    const value = await stored(page);
    const p = value?.state.projects.find((x) => x.id === id);
    return p && probe(p) && p;
  }, { what });

describe("the canvas", () => {
  let app;
  let page;
  before(async () => {
    app = await launchApp();
    page = app.page;
  });
  after(async () => {
    await app?.kill();
    app?.cleanup();
  });
  beforeEach(() => openFirst(page));

  test("wires two nodes by dragging from an output handle onto an input handle", async () => {
    await page.drag(outputHandle("ImageNode-1"), inputHandle("VideoNode-2", "port:prompt"));
    const p = await savedProject(page, P1, (x) => x.edges.length === 1, "the saved edge");
    assert.match(p.edges[0].id, /^e-ImageNode-1-VideoNode-2-\d+$/);
    assert.equal(p.edges[0].targetHandle, "port:prompt");
    assert.equal(p.edges[0].type, "output");
    assert.deepEqual(p.edges[0].data, { portType: "text" });
    assert.equal((await drawn(page)).edges.length, 1);
  });

  test("an output dropped on the pane opens the add-node menu; Video adds a wired video node", async () => {
    await page.drag(outputHandle("ImageNode-1"), { at: outputHandle("ImageNode-1"), x: 150, y: 260 });
    const menu = await page.find({ role: "menu", name: "Add Node" });
    await page.click({ role: "menuitem", name: "Video", within: menu });
    const p = await savedProject(page, P1, (x) => x.nodes.length === 3 && x.edges.length === 1, "the new video node");
    const added = p.nodes[2];
    assert.equal(added.type, "VideoNode");
    assert.equal(p.edges[0].id, `e-ImageNode-1-${added.id}`);
    assert.equal(p.edges[0].targetHandle, "port:image_url");
    assert.deepEqual(p.edges[0].data, { portType: "image" });
    assert.equal(await page.exists({ role: "menu", name: "Add Node" }), false);
  });

  test("Ctrl+Z after a drag puts the node back where the drag began; Ctrl+Y moves it again", async () => {
    const before = (await drawn(page)).nodes.find((n) => n.id === "ImageNode-1");
    const start = await grip(page, "ImageNode-1");
    await page.drag(start, { x: start.x + 120, y: start.y + 90 });
    const moved = (await drawn(page)).nodes.find((n) => n.id === "ImageNode-1");
    assert.ok(Math.abs(moved.x - before.x - 120) <= 1 && Math.abs(moved.y - before.y - 90) <= 1, JSON.stringify({ before, moved }));
    await page.press("z", { modifiers: ["Control"] });
    const undone = await waitFor(async () => {
      const n = (await drawn(page)).nodes.find((x) => x.id === "ImageNode-1");
      return n.x === before.x && n.y === before.y && n;
    }, { what: "the node back in place" });
    assert.deepEqual([undone.x, undone.y], [before.x, before.y]);
    await page.press("y", { modifiers: ["Control"] });
    await waitFor(async () => (await drawn(page)).nodes.find((x) => x.id === "ImageNode-1").x === moved.x, { what: "redo" });
  });

  for (const step of [2, 10, 30]) {
    test(`a node follows the pointer in steps of ${step} px after a 1 px pick-up, and Ctrl+Z puts it back`, async () => {
      const before = (await stored(page)).state.projects.find((p) => p.id === P1).nodes.find((n) => n.id === "ImageNode-1").position;
      const start = await grip(page, "ImageNode-1");
      const pickUp = { x: start.x + 1, y: start.y };
      const steps = Array.from({ length: 8 }, (_, i) => ({ x: pickUp.x + step * (i + 1), y: pickUp.y + Math.round(step * 0.6) * (i + 1) }));
      await page.dragThrough(start, [pickUp, ...steps]);
      const last = steps.at(-1);
      const { zoom } = (await stored(page)).state.projects.find((p) => p.id === P1).viewport;
      const expected = { x: before.x + (last.x - pickUp.x) / zoom, y: before.y + (last.y - pickUp.y) / zoom };
      const saved = await savedProject(page, P1, (p) => p.nodes[0].position.x !== before.x, "the moved node");
      const moved = saved.nodes.find((n) => n.id === "ImageNode-1").position;
      assert.ok(Math.abs(moved.x - expected.x) <= 1 && Math.abs(moved.y - expected.y) <= 1, JSON.stringify({ before, moved, expected }));
      await page.press("z", { modifiers: ["Control"] });
      const undone = await savedProject(page, P1, (p) => p.nodes[0].position.x === before.x, "the node back in place");
      assert.deepEqual(undone.nodes.find((n) => n.id === "ImageNode-1").position, before);
    });
  }

  test("the minimap keeps the graph as it was while a node is dragged and follows it on release", async () => {
    const minimap = () => page.execute(`return [...document.querySelectorAll(".canvas-minimap-nodes")].map((p) => p.getAttribute("d")).join("")`);
    const before = await minimap();
    assert.ok(before.length > 0);
    const start = await grip(page, "ImageNode-1");
    const pointer = (actions) =>
      page.session.command("POST", "/actions", { actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" }, actions }] });
    const to = (step) => ({ type: "pointerMove", origin: "viewport", x: start.x + 15 * step, y: start.y + 10 * step, duration: 20 });
    // Pressed and moved, not yet released.
    await pointer([to(0), { type: "pointerDown", button: 0 }, ...[1, 2, 3, 4, 5, 6, 7, 8].map(to)]);
    await waitFor(async () => (await drawn(page)).nodes.find((n) => n.id === "ImageNode-1").x >= 360, { what: "the node following the pointer" });
    assert.equal(await minimap(), before);
    await pointer([{ type: "pointerUp", button: 0 }]);
    await page.session.command("DELETE", "/actions");
    await waitFor(async () => (await minimap()) !== before, { what: "the minimap showing the dropped node" });
  });

  test('"i" adds an image node at the centre of the window, and types an i inside a text box', async () => {
    await page.execute(`document.activeElement?.blur()`);
    await page.typeKeys("i");
    const added = await waitFor(async () => {
      const g = await drawn(page);
      return g.nodes.length === 3 && g.nodes[2];
    }, { what: "the added node" });
    assert.match(added.id, /^ImageNode-\d+$/);
    const size = await page.execute(`return [innerWidth, innerHeight]`);
    assert.deepEqual([added.x, added.y], [size[0] / 2, size[1] / 2], "its top-left corner is under the window's centre");

    // A prompt box of a node when the node view has one, else the palette's search field.
    const [prompt] = await page.findAll({ role: "textbox", within: node("ImageNode-1") });
    if (!prompt) await page.click({ role: "button", name: "Add Node" });
    const box = prompt ?? (await page.find({ role: "textbox", name: "Search nodes" }));
    // A node's controls show while the pointer is over it.
    if (prompt) await page.hover(node("ImageNode-1"));
    await page.waitFor(() => page.click(box).then(() => true, () => false), { what: "the text box to take a click" });
    await page.typeKeys("i");
    assert.ok((await page.property(box, "value")).endsWith("i"));
    assert.equal((await drawn(page)).nodes.length, 3);
  });

  test("the project is rewritten about 600 ms after the last edit; the badge goes Unsaved, Saving…, Saved", async () => {
    await page.execute(`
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
      // The key's press makes the edit; its release comes a little later.
      addEventListener("keydown", () => (window.__lastEdit = performance.now()), true);`);
    await page.typeKeys("t");
    const result = await waitFor(() => page.execute(`return window.__writes.length && { writes: window.__writes, last: window.__lastEdit, badge: window.__badge }`), { what: "the write" });
    const delay = result.writes[0] - result.last;
    assert.ok(delay >= 600 && delay < 1200, `written ${delay} ms after the edit`);
    await waitFor(async () => (await page.text(badge)) === "Saved", { what: "Saved" });
    const shown = await page.execute(`return window.__badge`);
    assert.deepEqual(shown.slice(-3), ["Unsaved", "Saving…", "Saved"]);
    const p = (await stored(page)).state.projects.find((x) => x.id === P1);
    assert.equal(p.nodes.length, 3);
  });

  test("switching projects and pressing Ctrl+Z changes nothing", async () => {
    const start = await grip(page, "ImageNode-1");
    await page.drag(start, { x: start.x + 60, y: start.y + 60 });
    await page.click({ role: "button", name: "Project menu" });
    await page.click({ role: /^menuitem(radio)?$/, name: "Second" });
    await page.find({ role: "button", name: "Second" });
    const before = await drawn(page);
    await page.execute(`document.activeElement?.blur()`);
    await page.press("z", { modifiers: ["Control"] });
    await new Promise((r) => setTimeout(r, 300));
    const after = await drawn(page);
    assert.deepEqual(after.nodes, before.nodes);
    assert.deepEqual(after.nodes.map((n) => n.id), ["ImageNode-9"]);
    // The first project was written with its moved node before the switch.
    const first = (await stored(page)).state.projects.find((x) => x.id === P1);
    assert.ok(first.nodes[0].position.x > 300, `written at ${first.nodes[0].position.x}`);
  });

  test("wheel: pinch (Ctrl) zooms smoothly about the pointer, Meta steps by 0.9, plain and Shift pan", async () => {
    const view = () => page.execute(`
      const m = /translate\\(([-\\d.]+)px, ?([-\\d.]+)px\\) scale\\(([\\d.]+)\\)/.exec(document.querySelector(".react-flow__viewport").style.transform);
      return { x: Number(m[1]), y: Number(m[2]), zoom: Number(m[3]) };`);
    const settle = () => new Promise((r) => setTimeout(r, 200));
    const at = { x: 600, y: 600 };

    // A node's prompt box scrolls its own text; the canvas stays where it is.
    const transform = () => page.execute(`return document.querySelector(".react-flow__viewport").style.transform`);
    const unmoved = await transform();
    await page.hover(node("ImageNode-1"));
    await page.wheel({ css: '.react-flow__node[data-id="ImageNode-1"] .prompt-field' }, { deltaY: 100 });
    await settle();
    assert.equal(await transform(), unmoved);

    await page.wheel(at, { deltaY: 100 });
    await settle();
    assert.deepEqual(await view(), { x: 0, y: -100, zoom: 1 });
    await page.wheel(at, { deltaY: 100, modifiers: ["Shift"] });
    await settle();
    assert.deepEqual(await view(), { x: -100, y: -100, zoom: 1 });

    // Ctrl + wheel is the form in which a touchpad pinch arrives.
    await page.wheel(at, { deltaY: 100, modifiers: ["Control"] });
    await settle();
    const pinched = await view();
    assert.ok(Math.abs(pinched.zoom - 2 ** -0.2) < 0.001, `pinch gave ${pinched.zoom}`);
    // The canvas point under the pointer stays put.
    assert.ok(Math.abs((at.x - pinched.x) / pinched.zoom - 700) < 0.5, JSON.stringify(pinched));

    await page.wheel(at, { deltaY: 100, modifiers: ["Meta"] });
    await settle();
    const stepped = await view();
    assert.ok(Math.abs(stepped.zoom - pinched.zoom * 0.9) < 0.001, `Meta step gave ${stepped.zoom}`);
    await waitFor(async () => (await page.text(badge)) === "Saved", { what: "the view saved" });
    const saved = (await stored(page)).state.projects.find((x) => x.id === P1).viewport;
    assert.ok(Math.abs(saved.zoom - stepped.zoom) < 0.001);
  });

  test("a selection rectangle across the middle of an edge selects the edge, not its end nodes", async () => {
    await page.drag(outputHandle("ImageNode-1"), inputHandle("VideoNode-2", "port:prompt"));
    await waitFor(async () => (await drawn(page)).edges.length === 1, { what: "the edge" });
    await page.click({ x: 640, y: 720 });
    const a = await page.rect(outputHandle("ImageNode-1"));
    const b = await page.rect(inputHandle("VideoNode-2", "port:prompt"));
    const middle = { x: Math.round((a.x + b.x + b.width) / 2), y: Math.round((a.y + a.height / 2 + b.y + b.height / 2) / 2) };
    await page.drag({ x: middle.x - 30, y: middle.y - 60 }, { x: middle.x + 30, y: middle.y + 60 });
    const p = await savedProject(page, P1, (x) => x.edges[0]?.selected === true, "the selected edge");
    assert.deepEqual(p.nodes.map((n) => !!n.selected), [false, false]);
  });

  test("a click beside an edge's line, within its grab width, selects the edge", async () => {
    await page.drag(outputHandle("ImageNode-1"), inputHandle("VideoNode-2", "port:prompt"));
    await waitFor(async () => (await drawn(page)).edges.length === 1, { what: "the edge" });
    await page.click({ x: 640, y: 720 });
    await page.waitForGone({ role: "button", name: "Delete edge" });
    // Six pixels off the line's middle, across it: outside the drawn line, inside the grab width.
    const beside = await page.execute(`
      const path = document.querySelector(".react-flow__edge .react-flow__edge-path");
      const half = path.getTotalLength() / 2;
      const toWindow = (p) => new DOMPoint(p.x, p.y).matrixTransform(path.getScreenCTM());
      const [a, b] = [toWindow(path.getPointAtLength(half - 1)), toWindow(path.getPointAtLength(half + 1))];
      const length = Math.hypot(b.x - a.x, b.y - a.y);
      const middle = { x: (a.x + b.x) / 2, y: (a.y + b.y) / 2 };
      return { x: Math.round(middle.x - (b.y - a.y) / length * 6), y: Math.round(middle.y + (b.x - a.x) / length * 6) };`);
    await page.click(beside);
    await page.find({ role: "button", name: "Delete edge" });
  });

  test("a finger drags a node and, from an output handle, opens the add-node menu", async () => {
    const before = (await drawn(page)).nodes.find((n) => n.id === "ImageNode-1");
    const start = await grip(page, "ImageNode-1");
    await page.drag(start, { x: start.x + 100, y: start.y + 80 }, { pointerType: "touch" });
    const moved = await waitFor(async () => {
      const n = (await drawn(page)).nodes.find((x) => x.id === "ImageNode-1");
      return n.x - before.x >= 80 && n;
    }, { what: "the node moved by touch" });
    assert.ok(moved.y - before.y >= 60, JSON.stringify({ before, moved }));
    // Released near the window's bottom edge: the menu moves up so that every entry shows.
    const size = await page.execute(`return [innerWidth, innerHeight]`);
    await page.drag(outputHandle("ImageNode-1"), { x: Math.round(size[0] / 2), y: size[1] - 20 }, { pointerType: "touch" });
    const menu = await page.rect(await page.find({ role: "menu", name: "Add Node" }));
    assert.ok(menu.y + menu.height <= size[1] && menu.y > 0, JSON.stringify({ menu, size }));
  });

  test("holding Space pans, also right after a toolbar button was pressed, and does not press that button again", async () => {
    const transform = () => page.execute(`return document.querySelector(".react-flow__viewport").style.transform`);
    await page.click({ role: "button", name: "Zoom In" });
    await waitFor(async () => (await transform()).includes("scale(1.2)"), { what: "zoom 1.2" });
    const zoomed = await transform();
    const panMode = () => page.execute(`return document.querySelector(".canvas-page").classList.contains("pan-mode")`);
    const space = (type) => page.session.command("POST", "/actions", { actions: [{ type: "key", id: "keyboard", actions: [{ type, value: " " }] }] });
    await space("keyDown");
    await waitFor(panMode, { what: "pan mode while Space is held" });
    await space("keyUp");
    await waitFor(async () => !(await panMode()), { what: "selecting again on release" });
    await new Promise((r) => setTimeout(r, 200));
    assert.equal(await transform(), zoomed);
  });

  test('the zoom field accepts "150" typed digit by digit', async () => {
    const field = await page.find({ role: "spinbutton", name: "Zoom" });
    await page.click(field);
    await page.execute(`arguments[0].select()`, field);
    await page.typeKeys("150");
    const zoom = await waitFor(() => page.execute(`
      const m = /scale\\(([\\d.]+)\\)/.exec(document.querySelector(".react-flow__viewport").style.transform);
      return m && Number(m[1]) === 1.5 && Number(m[1]);`), { what: "zoom 1.5" }).catch(async (e) => {
        throw new Error(`${e.message}; field ${await page.property(field, "value")}, focused ${await page.isFocused(field)}, ` +
          (await page.execute(`return document.querySelector(".react-flow__viewport").style.transform`)));
      });
    assert.equal(zoom, 1.5);
    assert.equal(await page.property(field, "value"), "150");
    await page.press("Escape");
    assert.equal(await page.property(field, "value"), "150");
  });
});

describe("a large workflow", () => {
  const BIG = "33333333-3333-4333-8333-333333333333";
  const COLUMNS = 10;
  const kinds = ["ImageNode", "TextNode"];
  const nodes = Array.from({ length: 80 }, (_, i) =>
    storedNode(`N-${i}`, kinds[i % 2], { x: 120 + (i % COLUMNS) * 420, y: 120 + Math.floor(i / COLUMNS) * 560 }));
  const edges = nodes.slice(1).flatMap((n, i) => (i + 1) % COLUMNS
    ? [{ id: `e-${i}`, source: nodes[i].id, target: n.id, targetHandle: "port:prompt", type: "output", data: { portType: "text" } }]
    : []);
  const minimapCount = `return [...document.querySelectorAll(".canvas-minimap-nodes")].reduce((n, p) => n + p.getAttribute("d").split("M").length - 1, 0)`;
  /** The end of the edge into `id` and the middle of the left side of that node's prompt handle, in window pixels. */
  const edgeEndAndHandle = (page, id) => page.execute(`
    const path = document.querySelector('.react-flow__edge[data-id="' + arguments[0] + '"] path');
    const handle = document.querySelector('.react-flow__node[data-id="${id}"] .react-flow__handle[data-handleid="port:prompt"]');
    if (!path || !handle) return null;
    // The path is drawn in canvas units; the view's transform places them in the window.
    const end = path.getPointAtLength(path.getTotalLength());
    const view = document.querySelector(".react-flow__viewport");
    const [, x, y, zoom] = /translate\\(([-\\d.]+)px, ?([-\\d.]+)px\\) scale\\(([\\d.]+)\\)/.exec(view.style.transform).map(Number);
    const pane = view.parentElement.getBoundingClientRect();
    const r = handle.getBoundingClientRect();
    return { edge: { x: pane.left + x + end.x * zoom, y: pane.top + y + end.y * zoom }, handle: { x: r.left, y: r.top + r.height / 2 } };`,
    edges.find((e) => e.target === id).id);
  const assertAttached = (found, what) => {
    assert.ok(found, `${what}: edge and handle drawn`);
    assert.ok(Math.hypot(found.edge.x - found.handle.x, found.edge.y - found.handle.y) < 1.5, `${what}: ${JSON.stringify(found)}`);
  };

  test("opens drawing only the nodes on screen from their saved sizes, measures each drawn node afresh, and Fit View shows all", async () => {
    const app = await launchApp();
    const page = app.page;
    try {
      // A workflow saved before sizes were kept: drawn node by node once, then saved with an edit.
      await page.session.navigate(`${appOrigin}/settings`);
      await page.execute(`localStorage.setItem(arguments[0], arguments[1])`, PROJECTS_KEY,
        JSON.stringify({ state: { projects: [storedProject({ id: BIG, name: "Big", nodes, edges })], activeProjectId: BIG }, version: 1 }));
      await page.session.navigate(`${appOrigin}/canvas`);
      await waitFor(async () => (await page.execute(minimapCount)) === 80, { what: "every node measured", timeout: 60000 });
      await page.wheel({ x: 300, y: 400 }, { deltaY: 10 });
      const saved = await waitFor(async () => {
        const p = (await stored(page)).state.projects[0];
        return p.nodes.every((n) => n.measured?.width > 0 && Array.isArray(n.handles)) && p;
      }, { what: "sizes and handle places saved" });
      const prompt = saved.nodes[1].handles.find((h) => h.id === "port:prompt");
      assert.equal(prompt.type, "target");
      assert.ok(saved.nodes[1].handles.some((h) => h.type === "source"));

      // Saved handle places that no longer hold (N-1's prompt moved 100 px) must not survive its first drawing.
      saved.nodes[1].handles = saved.nodes[1].handles.map((h) => ({ ...h, y: h.y + 100 }));
      await page.session.navigate(`${appOrigin}/settings`);
      await page.execute(`localStorage.setItem(arguments[0], arguments[1])`, PROJECTS_KEY,
        JSON.stringify({ state: { projects: [saved], activeProjectId: BIG }, version: 1 }));
      await page.session.navigate(`${appOrigin}/canvas`);
      await waitFor(async () => (await page.execute(minimapCount)) === 80, { what: "the saved workflow" });
      const onScreen = await page.execute(`return document.querySelectorAll(".react-flow__node").length`);
      assert.ok(onScreen > 0 && onScreen < 20, `nodes drawn at once: ${onScreen}`);
      assertAttached(await waitFor(() => edgeEndAndHandle(page, "N-1"), { what: "edge into N-1" }), "N-1");
      // Its measure is written back once drawn: the next save holds its true places.
      await page.wheel({ x: 300, y: 400 }, { deltaY: -10 });
      await waitFor(async () => {
        const p = (await stored(page)).state.projects[0];
        return p.nodes[1].handles.find((h) => h.id === "port:prompt")?.y === prompt.y;
      }, { what: "N-1's measured places saved" });

      // Fit View brings every node into view; each is then drawn and measured.
      await page.click({ role: "button", name: "Fit View" });
      await waitFor(async () => (await page.execute(`return document.querySelectorAll(".react-flow__node").length`)) === 80, { what: "all nodes drawn" });
      const zoom = await page.execute(`return Number(/scale\\(([\\d.]+)\\)/.exec(document.querySelector(".react-flow__viewport").style.transform)[1])`);
      assert.ok(zoom < 0.5, `zoom after Fit View: ${zoom}`);
      await waitFor(async () => {
        const found = await edgeEndAndHandle(page, "N-78");
        return found && Math.hypot(found.edge.x - found.handle.x, found.edge.y - found.handle.y) < 1.5;
      }, { what: "the far edge attached to its handle" }).catch(async (e) => {
        throw new Error(`${e.message}: ${JSON.stringify(await edgeEndAndHandle(page, "N-78"))}`);
      });
    } finally {
      await app.kill();
      app.cleanup();
    }
  });
});

describe("closing the window", () => {
  test("writes the edits of the last 600 ms before the app ends", async () => {
    const run = promisify(execFile);
    const tool = join(mkdtempSync(join(tmpdir(), "close-window-")), "close_window");
    const cc = spawnSync("cc", ["-o", tool, join(repo, "tests/e2e/support/close_window.c"), "-lX11"]);
    assert.equal(cc.status, 0, String(cc.stderr));
    const home = makeHome();
    const app = await launchApp({ home });
    try {
      await openFirst(app.page);
      await app.page.typeKeys("t");
      await waitFor(async () => (await app.page.text(badge)) === "Unsaved", { what: "Unsaved" });
      // What the window manager sends when the window's close button is pressed.
      const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--class", "tessaloom"]);
      await run(tool, [stdout.trim().split("\n")[0]]);
      await waitFor(() => app.page.execute("return 1").then(() => false, () => true), { what: "the app to end" });
    } finally {
      await app.kill();
    }
    const again = await launchApp({ home });
    try {
      const projects = await again.page.execute(`return JSON.parse(localStorage.getItem(arguments[0])).state.projects`, PROJECTS_KEY);
      assert.equal(projects.find((p) => p.id === P1).nodes.length, 3);
    } finally {
      await again.kill();
      again.cleanup();
    }
  });
});
