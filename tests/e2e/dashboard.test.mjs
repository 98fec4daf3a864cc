// The dashboard through the real window: the embedded page draws it, a workflow made there can
// be renamed by a real double click and duplicated from its menu, the menu and the dialog sit
// where they should at another interface scale, and the workflow is still listed after the app
// is closed and started again on the same home.

import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { appOrigin, launchApp, makeHome, repo } from "./lib/app.mjs";
import { Keys } from "./lib/page.mjs";

const greeting = { role: "heading", level: 1 };
const cards = { role: "button", name: /^Open / };
const count = { text: /^\d+ workflows?$/ };

describe("the dashboard", () => {
  const home = makeHome();
  let app;
  let page;
  before(async () => {
    app = await launchApp({ home });
    page = app.page;
  });
  after(async () => {
    await app?.kill();
    app?.cleanup();
  });

  test("draws from the embedded page with its style sheet and provider logos", async () => {
    assert.match(await page.text(greeting), /^Good (morning|afternoon|evening)$/);
    assert.equal(await page.path(), "/");
    assert.equal(await page.exists(count), false, "no count without workflows");
    assert.ok(await page.exists({ role: "heading", name: "No workflows yet" }));
    // A fresh home holds no fal.ai key.
    assert.ok(await page.exists({ text: "Add your Fal.ai API key to start generating" }));

    const sidebar = await page.rect({ role: "navigation", name: "Sections" });
    assert.equal(sidebar.width, 13 * 16, "the side bar is 13 rem wide");
    const layout = await page.execute(`return {
      root: document.getElementById("root").getBoundingClientRect().width,
      window: innerWidth,
      background: getComputedStyle(document.body).backgroundColor,
    };`);
    assert.equal(layout.root, layout.window, "at scale 1 the page fills the window");
    assert.notEqual(layout.background, "rgba(0, 0, 0, 0)", "the theme's background is applied");

    const logos = readdirSync(join(repo, "web/public/models-icons")).filter((f) => f.endsWith(".svg"));
    assert.ok(logos.length > 0);
    const broken = await page.evaluate(`
      const load = (name) => new Promise((resolve) => {
        const image = new Image();
        image.onload = () => resolve(image.naturalWidth > 0 ? null : name);
        image.onerror = () => resolve(name);
        image.src = "/models-icons/" + name;
      });
      return (await Promise.all(args[0].map(load))).filter(Boolean);`, logos);
    assert.deepEqual(broken, [], "every provider logo loads as an image");
  });

  test("creates a workflow from New, opens it on the canvas and lists it back on the dashboard", async () => {
    await page.click({ role: "button", name: "New" });
    const dialog = await page.find({ role: "dialog", name: "New Workflow" });
    // While the dialog is open, nothing behind it can be reached.
    assert.equal(await page.exists({ role: "button", name: "New" }), false);
    await page.type({ role: "textbox", name: "Workflow name", within: dialog }, `Night shots${Keys.Enter}`);
    await page.waitForPath("/canvas");
    // The canvas's project bar shows the new workflow's name.
    await page.find({ role: "button", name: "Night shots" });

    await page.click({ role: "link", name: "Home" });
    await page.find(cards);
    assert.deepEqual(await page.names(cards), ["Open Night shots"]);
    assert.equal(await page.text(count), "1 workflow");
    assert.equal(await page.exists({ role: "heading", name: "No workflows yet" }), false);
    assert.ok(await page.exists({ text: "Just now", within: cards }));
  });

  test("renames the card on a double click without opening it", async () => {
    await page.doubleClick(cards);
    // The field takes focus with its text selected, so typing replaces the name.
    const field = { role: "textbox", name: "Workflow name" };
    await page.waitFor(async () => (await page.isFocused(field)) &&
      page.execute(`const f = document.activeElement; return f.selectionEnd - f.selectionStart === f.value.length`),
      { what: "the focused, selected name field" });
    await page.typeKeys(` Night shots, final ${Keys.Enter}`);
    await page.find({ role: "button", name: "Open Night shots, final" });
    await new Promise((r) => setTimeout(r, 500)); // longer than a single click waits to open
    assert.equal(await page.path(), "/", "a double click never opens the card");
  });

  test("renames from the card's menu, chosen by pointer or by keyboard", async () => {
    const field = { role: "textbox", name: "Workflow name" };
    // The field keeps the focus after the menu has closed, holding the whole name selected.
    const renameFromMenu = async (by, name) => {
      const trigger = { role: "button", name: `Actions for ${name}` };
      if (by === "pointer") {
        await page.hover({ role: "button", name: `Open ${name}` });
        await page.click(trigger);
        await page.click({ role: "menuitem", name: "Rename" });
      } else {
        await page.execute("arguments[0].focus()", await page.find(trigger));
        await page.press("Enter");
        await page.waitFor(() => page.isFocused({ role: "menuitem", name: "Rename" }), { what: "Rename focused" });
        await page.press("Enter");
      }
      await page.waitForGone({ role: "menu" });
      await new Promise((r) => setTimeout(r, 300)); // past the menu's fade-out, which used to take the focus back
      assert.ok(await page.isFocused(field), `the name field keeps the focus (${by})`);
      assert.deepEqual(
        await page.execute(`const f = document.activeElement; return [f.value, f.selectionStart, f.selectionEnd]`),
        [name, 0, name.length],
        "the field holds the name, all selected",
      );
    };
    for (const by of ["pointer", "keyboard"]) {
      await renameFromMenu(by, "Night shots, final");
      await page.typeKeys(`Other${Keys.Escape}`);
      await page.waitForGone(field);
      assert.ok(await page.exists({ role: "button", name: "Open Night shots, final" }), "Escape keeps the old name");

      await renameFromMenu(by, "Night shots, final");
      await page.typeKeys(` New ${Keys.Enter}`);
      await page.find({ role: "button", name: "Open New" });
      await page.waitFor(
        async () => JSON.stringify(await page.execute(`return JSON.parse(localStorage.getItem("tessaloom-projects")).state.projects.map((p) => p.name)`)) === '["New"]',
        { what: "the trimmed name stored" },
      );

      await renameFromMenu(by, "New");
      await page.typeKeys(`Night shots, final${Keys.Enter}`);
      await page.find({ role: "button", name: "Open Night shots, final" });
    }
    assert.equal(await page.path(), "/", "renaming never opens the card");
  });

  test("duplicates from the card's menu, which opens beside its button even at another interface scale", async () => {
    await page.execute(`const s = JSON.parse(localStorage.getItem("tessaloom-settings"));
      s.state.uiScale = 1.25; localStorage.setItem("tessaloom-settings", JSON.stringify(s));`);
    await page.session.navigate(`${appOrigin}/`);
    await page.find(cards);
    const trigger = { role: "button", name: "Actions for Night shots, final" };
    await page.hover(cards);
    const button = await page.rect(trigger);
    await page.click(trigger);
    const menu = await page.settled({ role: "menu" });
    // A menu hides the rest of the page from screen readers while it is open.
    assert.equal(await page.exists(trigger), false);
    const [box, inRoot, window] = [
      await page.rect(menu),
      await page.execute(`return document.getElementById("root").contains(arguments[0])`, menu),
      await page.execute(`return { width: innerWidth, height: innerHeight }`),
    ];
    assert.ok(inRoot, "the menu is drawn inside #root");
    // The scale is the web view's zoom: lengths read in the page are unscaled.
    assert.ok(Math.abs(box.y - (button.y + button.height + 4)) <= 1, `4 px below its button: ${JSON.stringify({ button, box })}`);
    assert.ok(Math.abs(box.x + box.width - (button.x + button.width)) <= 1, "lined up with the button's end");
    assert.ok(box.x >= 0 && box.x + box.width <= window.width && box.y + box.height <= window.height, "inside the window");
    assert.deepEqual(await page.names({ role: "menuitem", within: menu }), ["Rename", "Duplicate", "Delete"]);
    await page.screenshot(join(app.home, "shots/card-menu.png"));

    await page.click({ role: "menuitem", name: "Duplicate" });
    await page.waitForGone({ role: "menu" });
    await page.waitFor(async () => (await page.names(cards)).length === 2, { what: "the copy" });
    assert.deepEqual(await page.names(cards), ["Open Night shots, final (Copy)", "Open Night shots, final"]);
    assert.equal(await page.path(), "/", "choosing from the menu does not open the card");
  });

  test("keeps the workflows through a restart", async () => {
    await app.close();
    app = await launchApp({ home });
    page = app.page;
    await page.find(greeting);
    assert.deepEqual(await page.names(cards), ["Open Night shots, final (Copy)", "Open Night shots, final"]);
    assert.equal(await page.text(count), "2 workflows");

    // A click opens one again as the active project.
    await page.click({ role: "button", name: "Open Night shots, final" });
    await page.waitForPath("/canvas");
    await page.find({ role: "button", name: "Night shots, final" });
    assert.equal(await page.session.url(), `${appOrigin}/canvas`);
  });

  test("renames from the canvas's project bar", async () => {
    const field = { role: "textbox", name: "Project name" };
    await page.click({ role: "button", name: "Night shots, final" });
    await page.waitFor(async () => (await page.isFocused(field)) &&
      page.execute(`const f = document.activeElement; return f.selectionEnd - f.selectionStart === f.value.length`),
      { what: "the focused, selected name field" });
    await page.typeKeys(`Other${Keys.Escape}`);
    await page.find({ role: "button", name: "Night shots, final" });

    await page.click({ role: "button", name: "Night shots, final" });
    await page.waitFor(() => page.isFocused(field), { what: "the name field" });
    await page.typeKeys(` Day shots ${Keys.Enter}`);
    await page.find({ role: "button", name: "Day shots" });
    await page.click({ role: "link", name: "Home" });
    await page.find({ role: "button", name: "Open Day shots" });
  });
});
