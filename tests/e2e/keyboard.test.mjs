// Keyboard reach in the real window: every button, menu and field of the canvas's controls
// (rail, project bar, toolbar with its zoom field, node palette, add-node menu), of one node of
// each kind and of the panels (parameters, gallery, model browser) is reached with Tab, and the
// menus and fields answer Enter, Space and the arrows. Dragging on the canvas (handles, panning)
// is left to the pointer. Every icon-only button is named as its tooltip reads.

import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { insertGeneration } from "./lib/generations.mjs";
import { Keys, waitFor } from "./lib/page.mjs";
import { openSeeded, storedNode, storedProject } from "./lib/projects.mjs";
import { launchWithServices } from "./lib/services.mjs";

const at = (id, kind, x, y, data) => storedNode(id, kind, { x, y }, data, { selected: kind === "ImageNode" });
// Each kind with a result, so the controls that a result brings (copy, full screen, play) are there too.
const nodesWithResults = (origin) => [
  at("image", "ImageNode", 0, 0, { lastOutputUrl: `${origin}/media/seed.png` }),
  at("video", "VideoNode", 420, 0, { lastOutputUrl: `${origin}/media/seed.mp4` }),
  at("text", "TextNode", 0, 520, { text: "A short answer" }),
  at("audio", "AudioNode", 420, 520, { lastOutputUrl: `${origin}/media/seed.wav` }),
  at("upload", "MediaUploadNode", 840, 0),
];

// Runs in the page: the controls a user operates inside the scopes (visible, enabled, not
// hidden from assistive technology), without the drag-only handles.
const CONTROLS = `
const [scopes, mark] = arguments;
const INTERACTIVE = 'button, a[href], input:not([type="hidden"]), select, textarea, [role="button"], [role="menuitem"], [role="menuitemradio"], [role="switch"], [role="tab"], [role="slider"], [role="combobox"], [role="checkbox"], [contenteditable="true"]';
const hidden = (el) => {
  for (let n = el; n; n = n.parentElement) {
    if (n.getAttribute("aria-hidden") === "true" || n.inert || n.hidden || getComputedStyle(n).display === "none") return true;
  }
  return getComputedStyle(el).visibility === "hidden" || el.getClientRects().length === 0;
};
const describe = (el) => {
  const name = el.getAttribute("aria-label") || el.getAttribute("title") || el.getAttribute("placeholder") || el.textContent.replace(/\\s+/g, " ").trim().slice(0, 40);
  const where = el.closest(".react-flow__node")?.dataset.id ?? el.parentElement?.closest("[aria-label]")?.getAttribute("aria-label") ?? "";
  return el.tagName.toLowerCase() + (el.getAttribute("role") ? "[" + el.getAttribute("role") + "]" : "") + " \\"" + name + "\\" in " + where;
};
const found = [];
for (const scope of scopes) {
  const roots = document.querySelectorAll(scope);
  if (roots.length === 0) throw new Error("nothing matches " + scope);
  for (const root of roots) {
    for (const el of root.querySelectorAll(INTERACTIVE)) {
      if (el.closest(".react-flow__handle") || el.disabled || el.getAttribute("aria-disabled") === "true" || hidden(el)) continue;
      found.push({ label: describe(el), reached: el.hasAttribute(mark) });
    }
  }
}
return found;`;

const MARK = "data-keyboard-reached";

/** Presses Tab `count` times from where focus is, marking every element that takes focus (and that one). */
async function tabAround(page, count) {
  await page.execute(`
    document.querySelectorAll("[${MARK}]").forEach((el) => el.removeAttribute("${MARK}"));
    document.activeElement?.setAttribute("${MARK}", "");
    if (!window.__keyboardMarks) {
      window.__keyboardMarks = true;
      document.addEventListener("focusin", (event) => event.target.setAttribute?.("${MARK}", ""), true);
    }`);
  for (let done = 0; done < count; done += 25) await page.typeKeys(Keys.Tab.repeat(Math.min(25, count - done)));
}

async function assertAllReached(page, scopes, where) {
  const controls = await page.execute(CONTROLS, scopes, MARK);
  assert.ok(controls.length > 0, `controls in ${where}`);
  assert.deepEqual(controls.filter((c) => !c.reached).map((c) => c.label), [], `controls in ${where} that Tab never reaches`);
}

// Runs in the page: icon-only buttons (no text of their own) in the scopes, with their names.
const ICON_BUTTONS = `
return [...document.querySelectorAll(arguments[0].join(","))].flatMap((root) => [...root.querySelectorAll("button, [role=button]")])
  .filter((b) => b.getClientRects().length > 0 && !b.disabled && !b.closest("[aria-hidden=true]") && b.textContent.trim() === "" && b.querySelector("svg"))
  .map((b) => ({ button: b, name: (b.getAttribute("aria-label") ?? "").trim(), title: b.getAttribute("title") }));`;

/** Every icon-only button in the scopes: its accessible name equals its tooltip (title or tooltip popup). */
async function assertIconNamesMatchTooltips(page, scopes, where) {
  const buttons = await page.execute(ICON_BUTTONS, scopes);
  assert.ok(buttons.length > 0, `icon buttons in ${where}`);
  const wrong = [];
  for (const { button, name, title } of buttons) {
    let tip = title;
    if (tip === null) {
      await page.execute(`arguments[0].focus()`, button);
      tip = await waitFor(() => page.execute(`return document.querySelector('[role="tooltip"]')?.textContent ?? null`), {
        what: `the tooltip of "${name}"`, timeout: 3000,
      }).catch(() => null);
      // The focused element: a tooltip's element is drawn anew when its tooltip first mounts.
      await page.execute(`document.activeElement?.blur()`);
      await waitFor(async () => !(await page.execute(`return !!document.querySelector('[role="tooltip"]')`)), { what: "the tooltip gone", timeout: 3000 }).catch(() => {});
    }
    if (!name || tip !== name) wrong.push({ name, tooltip: tip });
  }
  assert.deepEqual(wrong, [], `icon-only buttons in ${where} whose name is not their tooltip`);
}

describe("keyboard reach", () => {
  let services;
  let fake;
  let app;
  let page;
  before(async () => {
    services = await launchWithServices();
    ({ fake, app, page } = services);
    // One saved result, so the gallery has a tile.
    await insertGeneration(page, {
      id: "keys-tile", filePath: join(app.home, "Documents/Tessaloom/Outputs/keys-tile.png"), prompt: "a quiet harbour", modelId: "fal-ai/nano-banana-pro",
    });
    await openSeeded(app.page, storedProject({ id: "keys", name: "Keys", nodes: nodesWithResults(fake.origin), viewport: { x: 120, y: 70, zoom: 0.6 } }));
    await page.find({ role: "region", name: "Parameters" });
  });
  after(() => services?.stop());

  test("Tab reaches every control of the canvas, its nodes and the parameter panel, and icon buttons are named as their tooltips", async () => {
    // The palette open, so its search and entries are part of the walk.
    await page.click({ role: "button", name: "Add Node" });
    await page.find({ role: "region", name: "Add Node" });
    await page.execute(`document.activeElement?.blur()`);
    await tabAround(page, 200);
    const scopes = [".left-rail", ".project-bar", ".canvas-toolbar", ".node-palette", ".react-flow__node", ".parameter-panel"];
    await assertAllReached(page, scopes, "the canvas");
    await assertIconNamesMatchTooltips(page, scopes, "the canvas");
  });

  test("the canvas controls, a node's menus and switch, and the parameter panel answer Enter, Space and the arrows", async () => {
    const focus = (locator) => page.find(locator).then((el) => page.execute(`arguments[0].focus()`, el));
    const count = (kind) => page.execute(`return document.querySelectorAll(".react-flow__node-" + arguments[0]).length`, kind);

    // The palette: Enter on the rail button opens it with its search focused; typing filters,
    // Tab reaches the entry, Enter adds the node.
    await focus({ role: "button", name: "Add Node" });
    await page.press("Enter");
    await page.waitForGone({ role: "region", name: "Add Node" });
    await page.press("Enter");
    await waitFor(() => page.isFocused({ role: "textbox", name: "Search nodes" }), { what: "the palette's search focused" });
    // Each node's key is listed, not only under the pointer.
    assert.deepEqual(
      await page.execute(`return [...document.querySelectorAll(".node-palette .palette-entry")].map((entry) => {
        const key = entry.querySelector(".palette-key");
        const shown = key && getComputedStyle(key).visibility === "visible" && key.getBoundingClientRect().width > 0;
        return [entry.querySelector(".palette-label").textContent, shown ? key.textContent : null, entry.getAttribute("aria-keyshortcuts")];
      })`),
      [["Image", "I", "I"], ["Video", "V", "V"], ["Text", "T", "T"], ["Audio", "A", "A"], ["Media Upload", "U", "U"], ["Import Model from Fal", null, null]],
    );
    await page.typeKeys("video");
    await page.press("Tab");
    assert.match(await page.execute(`return document.activeElement.textContent`), /^Video/);
    const videos = await count("VideoNode");
    await page.press("Enter");
    await waitFor(async () => (await count("VideoNode")) === videos + 1, { what: "the Video node from the palette" });

    // The tools: Space presses a tool button; the zoom field takes a typed value.
    await focus({ role: "button", name: "Pan (Hold Space)" });
    await page.press(" ");
    assert.equal(await page.attribute({ role: "button", name: "Pan (Hold Space)" }, "aria-pressed"), "true");
    await focus({ role: "button", name: "Select" });
    await page.press("Enter");
    assert.equal(await page.attribute({ role: "button", name: "Select" }, "aria-pressed"), "true");
    await focus({ role: "spinbutton", name: "Zoom" });
    await page.typeKeys(Keys.Backspace.repeat(4) + "50");
    await waitFor(() => page.execute(`return document.querySelector(".react-flow__viewport").style.transform.includes("scale(0.5)")`), { what: "the canvas at 50 %" });
    await page.press("Escape");

    // The project menu: Enter opens it, the arrows move, Escape closes it back onto its button.
    await focus({ role: "button", name: "Project menu" });
    await page.press("Enter");
    await page.find({ role: "menuitem", name: "New project" });
    await page.press("ArrowDown");
    await page.press("Escape");
    await page.waitForGone({ role: "menu" });
    assert.ok(await page.isFocused({ role: "button", name: "Project menu" }));

    // A node: the Text node's mode switch by Space, its model menu by Enter and the arrows.
    const textNode = { css: '.react-flow__node[data-id="text"]' };
    const mode = { role: "switch", within: textNode };
    const before = await page.attribute(mode, "aria-checked");
    await focus(mode);
    await page.press(" ");
    await waitFor(async () => (await page.attribute(mode, "aria-checked")) !== before, { what: "the Text node's mode switched" });
    await focus({ css: '.react-flow__node[data-id="image"] .model-menu-trigger' });
    await page.press("Enter");
    await page.find({ role: "menuitem", name: "Browse Fal Models" });
    await page.press("ArrowDown");
    await page.press("Escape");
    await page.waitForGone({ role: "menu" });

    // The parameter panel of the Image node, selected by Enter on the node: an enum by Enter,
    // the arrows and Enter.
    await focus({ css: '.react-flow__node[data-id="image"]' });
    await page.press("Enter");
    const panel = { role: "region", name: "Parameters" };
    await page.find({ text: "fal-ai/nano-banana-pro", within: panel });
    const [enumButton] = await waitFor(async () => {
      const found = await page.findAll({ css: '.parameter-panel button[aria-haspopup="menu"]:not([disabled])' });
      return found.length > 0 && found;
    }, { what: "an enum setting in the panel" });
    const name = await page.attribute(enumButton, "aria-label");
    const shown = await page.text(enumButton);
    await page.execute(`arguments[0].focus()`, enumButton);
    await page.press("Enter");
    await page.find({ role: "menu" });
    await page.press("ArrowDown");
    await page.press("Enter");
    await page.waitForGone({ role: "menu" });
    await waitFor(async () => (await page.text((await page.findAll({ css: '.parameter-panel button[aria-haspopup="menu"]:not([disabled])' }))[0])) !== shown, {
      what: `another choice in ${name}`,
    });

    // The add-node menu, opened where a wire is dropped on empty canvas (the drag is the pointer's):
    // its first entry has the focus, the arrows move round it, Enter adds the node.
    await page.drag({ css: '.react-flow__node[data-id="text"] .react-flow__handle.source' }, { x: 1000, y: 700 });
    await page.find({ role: "menu", name: "Add Node" });
    assert.ok(await page.isFocused({ role: "menuitem", name: "Image" }));
    await page.press("ArrowDown");
    assert.ok(await page.isFocused({ role: "menuitem", name: "Video" }));
    await page.press("ArrowUp");
    await page.press("ArrowUp");
    assert.ok(await page.isFocused({ role: "menuitem", name: "Media Upload" }));
    await page.press("Home");
    const images = await count("ImageNode");
    await page.press("Enter");
    await waitFor(async () => (await count("ImageNode")) === images + 1, { what: "the Image node from the add-node menu" });
  });

  test("the gallery is opened, walked with Tab and closed from the keyboard", async () => {
    const focus = (locator) => page.find(locator).then((el) => page.execute(`arguments[0].focus()`, el));
    await focus({ role: "button", name: "Gallery" });
    await page.press("Enter");
    await page.find({ role: "listitem", name: "a quiet harbour" });
    // The panel slides in; a tile whose file is missing pulses on, so only the slide is awaited.
    await waitFor(() => page.execute(`return document.querySelector(".gallery-panel").getAnimations().length === 0`), { what: "the gallery in place" });
    await focus({ role: "searchbox", name: "Search by prompt or model" });
    await tabAround(page, 150);
    await assertAllReached(page, [".gallery-panel"], "the gallery");
    await assertIconNamesMatchTooltips(page, [".gallery-panel"], "the gallery");
    // A tile opens its details by Enter; its menu comes with the context-menu key.
    await focus({ role: "listitem", name: "a quiet harbour" });
    await page.press("Enter");
    await page.find({ role: "button", name: "Back to the list" });
    await focus({ role: "button", name: "Back to the list" });
    await page.press("Enter");
    await focus({ role: "listitem", name: "a quiet harbour" });
    await page.press("F10", { modifiers: ["Shift"] });
    await page.find({ role: "menuitem", name: "Copy Path" });
    await page.press("Escape");
    await page.waitForGone({ role: "menu" });
    await focus({ role: "button", name: "Close gallery" });
    await page.press("Enter");
    await page.waitForGone({ role: "complementary", name: "Gallery" });
  });

  test("the model browser is opened from the palette, walked with Tab inside and a model chosen by Enter", async () => {
    const focus = (locator) => page.find(locator).then((el) => page.execute(`arguments[0].focus()`, el));
    await focus({ role: "button", name: "Add Node" });
    await page.press("Enter");
    await waitFor(() => page.isFocused({ role: "textbox", name: "Search nodes" }), { what: "the palette's search focused" });
    await page.typeKeys("import");
    await page.press("Tab");
    await page.press("Enter");
    const dialog = await page.find({ role: "dialog", name: "Browse Fal Models" });
    await waitFor(async () => (await page.findAll({ css: ".model-card-title" })).length > 0, { what: "the model cards" });
    await tabAround(page, 40);
    await assertAllReached(page, ['[role="dialog"]'], "the model browser");
    await assertIconNamesMatchTooltips(page, ['[role="dialog"]'], "the model browser");
    // A category chip by Enter, then a model card by Enter.
    const nodes = await page.execute(`return document.querySelectorAll(".react-flow__node").length`);
    await focus({ role: "searchbox", name: "Search Fal models…" });
    await page.typeKeys("flux");
    const card = await page.find({ role: "button", name: /fal-ai\/flux\/dev/, within: dialog });
    await page.execute(`arguments[0].focus()`, card);
    await page.press("Enter");
    await page.waitForGone({ role: "dialog", name: "Browse Fal Models" });
    await waitFor(async () => (await page.execute(`return document.querySelectorAll(".react-flow__node").length`)) === nodes + 1, { what: "the chosen model's node" });
  });
});
