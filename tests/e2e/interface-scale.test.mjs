// The interface scale in the real window, measured on the screen: at 75 % and 125 % the scale is
// chosen on the settings page, the page still fills the window, and on the canvas a dragged node
// follows the X pointer, Ctrl+wheel zooms about it, "i" adds at the window's centre and a wire
// dropped on the pane opens the add-node menu where it was let go. Pointer input comes from the
// X server (xdotool) in screen pixels, as a hand's would. Set TESSALOOM_E2E_SHOTS to a folder to
// keep the screenshots taken at 125 %.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { appOrigin, launchApp } from "./lib/app.mjs";
import { waitFor } from "./lib/page.mjs";
import { openSeeded, storedNode, storedProject } from "./lib/projects.mjs";

const PROJECT = "33333333-3333-4333-8333-333333333333";
const SCALED = storedProject({ id: PROJECT, name: "Scaled", nodes: [storedNode("ImageNode-1", "ImageNode", { x: 160, y: 120 })] });

const node = (id) => ({ css: `.react-flow__node[data-id="${id}"]` });
const nodeIds = (page) => page.execute(`return [...document.querySelectorAll(".react-flow__node")].map((n) => n.dataset.id)`);
/** The canvas's pan and zoom as it draws them ("translate(0px)" leaves y out when it is 0). */
const view = (page) =>
  page.execute(`
    const m = /translate\\(([-\\d.]+)px(?:, ?([-\\d.]+)px)?\\) scale\\(([\\d.]+)\\)/.exec(document.querySelector(".react-flow__viewport").style.transform);
    return { x: Number(m[1]), y: Number(m[2] ?? 0), zoom: Number(m[3]) };`);

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const xdotool = (...args) => execFileSync("xdotool", args.map((a) => (typeof a === "number" ? String(Math.round(a)) : a)));
const near = (actual, expected, what) =>
  assert.ok(Math.abs(actual - expected) <= 1, `${what}: ${actual} on the screen, ${expected} expected (within 1 px)`);

for (const scale of [0.75, 1.25]) {
  describe(`at an interface scale of ${scale * 100} %`, () => {
    let app;
    let page;
    let win;
    /** A point of the page (CSS pixels) on the screen. */
    const onScreen = (p) => ({ x: win.x + p.x * scale, y: win.y + p.y * scale });
    const rectOnScreen = async (target) => {
      const r = await page.rect(target);
      return { ...onScreen(r), width: r.width * scale, height: r.height * scale };
    };
    const shot = (name) => page.screenshot(join(process.env.TESSALOOM_E2E_SHOTS ?? join(app.home, "shots"), `scale-${scale}-${name}.png`));

    before(async () => {
      app = await launchApp();
      page = app.page;
      win = await page.session.windowRect();
      await page.session.navigate(`${appOrigin}/settings`);
      await page.click({ role: "button", name: "Display" });
      await page.click({ role: "button", name: `${scale * 100}%` });
      await waitFor(() => page.execute(`return Math.abs(outerWidth / innerWidth - arguments[0]) < 0.01`, scale), { what: "the page drawn at the scale" });
      await openSeeded(page, SCALED);
    });
    after(async () => {
      await app?.kill();
      app?.cleanup();
    });

    test("the chosen scale is in force after a reload, and the page fills the window", async () => {
      assert.equal(JSON.parse(await page.execute(`return localStorage.getItem("tessaloom-settings")`)).state.uiScale, scale);
      const layout = await page.execute(`const r = document.getElementById("root").getBoundingClientRect();
        return { width: r.width, height: r.height, zoom: outerWidth / innerWidth }`);
      assert.ok(Math.abs(layout.zoom - scale) < 0.01, `drawn at ${layout.zoom}`);
      near(layout.width * scale, win.width, "the page's width");
      near(layout.height * scale, win.height, "the page's height");
      if (scale > 1) await shot("canvas");
    });

    test("a dragged node follows the pointer", async () => {
      const from = await rectOnScreen(node("ImageNode-1"));
      const start = { x: Math.round(from.x + from.width / 2), y: Math.round(from.y + 8 * scale) };
      xdotool("mousemove", start.x, start.y);
      await sleep(50);
      xdotool("mousedown", "1");
      await sleep(50);
      // Picked up past the drag threshold, then moved on in steps a hand makes.
      xdotool("mousemove", start.x + 1, start.y + 1);
      await sleep(50);
      for (let i = 1; i <= 10; i++) {
        xdotool("mousemove", start.x + 1 + 10 * i, start.y + 1 + 6 * i);
        await sleep(30);
      }
      await sleep(150);
      const to = await rectOnScreen(node("ImageNode-1"));
      xdotool("mouseup", "1");
      near(to.x - from.x, 101, "the node's travel across");
      near(to.y - from.y, 61, "the node's travel down");
    });

    test("Ctrl+wheel zooms about the pointer", async () => {
      const pointer = onScreen({ x: 700, y: 500 });
      const before = await view(page);
      const css = { x: (pointer.x - win.x) / scale, y: (pointer.y - win.y) / scale };
      const under = { x: (css.x - before.x) / before.zoom, y: (css.y - before.y) / before.zoom };
      xdotool("mousemove", pointer.x, pointer.y);
      await sleep(50);
      xdotool("keydown", "ctrl", "click", "5", "keyup", "ctrl");
      const zoomed = await waitFor(async () => {
        const v = await view(page);
        return v.zoom !== before.zoom && v;
      }, { what: "the canvas zoomed" });
      await sleep(300);
      const after = await view(page);
      assert.ok(after.zoom < before.zoom, `the wheel turned towards the user zooms out: ${JSON.stringify(zoomed)}`);
      const stays = onScreen({ x: under.x * after.zoom + after.x, y: under.y * after.zoom + after.y });
      near(stays.x, pointer.x, "the canvas point under the pointer, across");
      near(stays.y, pointer.y, "the canvas point under the pointer, down");
      assert.ok(Math.abs((await page.execute(`return outerWidth / innerWidth`)) - scale) < 0.01, "the page's own zoom is untouched");
    });

    test('"i" adds a node with its corner at the window\'s centre', async () => {
      const before = await nodeIds(page);
      await page.execute(`document.activeElement?.blur()`);
      await page.typeKeys("i");
      const id = await waitFor(async () => (await nodeIds(page)).find((n) => !before.includes(n)), { what: "the added node" });
      const added = await rectOnScreen(node(id));
      near(added.x, win.x + win.width / 2, "the new node's left edge");
      near(added.y, win.y + win.height / 2, "the new node's top edge");
      await page.press("z", { modifiers: ["Control"] });
      await waitFor(async () => (await nodeIds(page)).length === before.length, { what: "the node taken back" });
    });

    test("a wire dropped on the pane opens the add-node menu where it was let go", async () => {
      const handle = await rectOnScreen({ css: '.react-flow__node[data-id="ImageNode-1"] .react-flow__handle.source' });
      const start = { x: Math.round(handle.x + handle.width / 2), y: Math.round(handle.y + handle.height / 2) };
      const release = { x: start.x + 180, y: Math.round(win.y + 60 * scale) };
      xdotool("mousemove", start.x, start.y);
      await sleep(50);
      xdotool("mousedown", "1");
      for (let i = 1; i <= 10; i++) {
        xdotool("mousemove", start.x + ((release.x - start.x) * i) / 10, start.y + ((release.y - start.y) * i) / 10);
        await sleep(30);
      }
      await sleep(50);
      xdotool("mouseup", "1");
      const menu = await page.settled({ role: "menu", name: "Add Node" });
      const box = await rectOnScreen(menu);
      near(box.x, release.x, "the menu's left edge");
      near(box.y, release.y, "the menu's top edge");
      if (scale > 1) await shot("add-node-menu");
      await page.press("Escape");
      await page.waitForGone({ role: "menu" });
    });

    test("menus and dialogs open where they belong", async () => {
      // A menu opens below its button, lined up with the button's end unless that would put it
      // past the window's edge (8 px kept free).
      const trigger = await page.rect({ role: "button", name: "Project menu" });
      await page.click({ role: "button", name: "Project menu" });
      const menu = await page.rect(await page.settled({ role: "menu" }));
      assert.ok(menu.y >= trigger.y + trigger.height && menu.y <= trigger.y + trigger.height + 8, `below its button: ${JSON.stringify({ trigger, menu })}`);
      const left = Math.max(8, trigger.x + trigger.width - menu.width);
      assert.ok(Math.abs(menu.x - left) <= 1, `lined up with its end: ${JSON.stringify({ trigger, menu })}`);
      if (scale > 1) await shot("menu");
      await page.press("Escape");
      await page.waitForGone({ role: "menu" });

      // A dialog is centred in the window.
      await page.session.navigate(`${appOrigin}/`);
      await page.click({ role: "button", name: "New" });
      const dialog = await page.settled({ role: "dialog", name: "New Workflow" });
      const box = await page.rect(dialog);
      const size = await page.execute(`return { width: innerWidth, height: innerHeight }`);
      assert.ok(Math.abs(box.x + box.width / 2 - size.width / 2) <= 1 && Math.abs(box.y + box.height / 2 - size.height / 2) <= 1,
        `centred: ${JSON.stringify({ box, size })}`);
      if (scale > 1) await shot("dialog");
      await page.press("Escape");
      await page.waitForGone({ role: "dialog" });
    });
  });
}
