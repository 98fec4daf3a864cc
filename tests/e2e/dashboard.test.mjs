// The dashboard through the real window: the embedded page draws it, a workflow made there can
// be renamed by a real double click, and it is still listed after the app is closed and started
// again on the same home.

import assert from "node:assert/strict";
import { readdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { appOrigin, launchApp, makeHome, repo } from "./lib/app.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const ENTER = "\uE007";

// Real pointer and key input through WebDriver, so the page sees the events a user makes.
const find = (session, css) =>
  waitFor(() => session.command("POST", "/element", { using: "css selector", value: css }).then((e) => e[ELEMENT]), {
    what: css,
  });
const click = async (session, css) => session.command("POST", `/element/${await find(session, css)}/click`, {});
const type = async (session, css, text) =>
  session.command("POST", `/element/${await find(session, css)}/value`, { text });
/** Two presses in a row on the element, as one double click. */
async function doubleClick(session, css) {
  const origin = { [ELEMENT]: await find(session, css) };
  const press = [{ type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }];
  await session.command("POST", "/actions", {
    actions: [{ type: "pointer", id: "mouse", parameters: { pointerType: "mouse" },
      actions: [{ type: "pointerMove", origin, x: 0, y: 0 }, ...press, ...press] }],
  });
  await session.command("DELETE", "/actions");
}
/** Keys typed into whatever has focus. */
const typeKeys = (session, text) =>
  session.command("POST", "/actions", {
    actions: [{ type: "key", id: "keyboard",
      actions: [...text].flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]) }],
  });

/** What the dashboard shows, read from the document. */
const dashboard = (session) =>
  session.execute(`
    const text = (css) => document.querySelector(css)?.textContent.trim() ?? null;
    return {
      path: location.pathname,
      greeting: text(".dashboard-header h1"),
      count: text(".dashboard-count"),
      empty: text(".dashboard-empty h2"),
      banner: text(".api-key-banner span"),
      cards: [...document.querySelectorAll(".workflow-card")].map((c) => c.getAttribute("aria-label")),
    };`);

const drawn = (session) => waitFor(async () => {
  const view = await dashboard(session);
  return view.greeting && view;
}, { what: "the dashboard" });

describe("the dashboard", () => {
  const home = makeHome();
  let app;
  before(async () => {
    app = await launchApp({ home });
  });
  after(async () => {
    await app?.kill();
    app?.cleanup();
  });

  test("draws from the embedded page with its style sheet and provider logos", async () => {
    const view = await drawn(app.session);
    assert.equal(view.path, "/");
    assert.match(view.greeting, /^Good (morning|afternoon|evening)$/);
    assert.equal(view.count, null, "no count without workflows");
    assert.equal(view.empty, "No workflows yet");
    // A fresh home holds no fal.ai key.
    assert.equal(view.banner, "Add your Fal.ai API key to start generating");

    const layout = await app.session.execute(`
      const rect = (css) => document.querySelector(css).getBoundingClientRect();
      return {
        sidebar: rect(".dashboard-sidebar").width,
        root: rect("#root").width,
        window: innerWidth,
        background: getComputedStyle(document.body).backgroundColor,
      };`);
    assert.equal(layout.sidebar, 13 * 16, "the side bar is 13 rem wide");
    assert.equal(layout.root, layout.window, "at scale 1 the page fills the window");
    assert.notEqual(layout.background, "rgba(0, 0, 0, 0)", "the theme's background is applied");

    const logos = readdirSync(join(repo, "web/public/models-icons")).filter((f) => f.endsWith(".svg"));
    assert.ok(logos.length > 0);
    const broken = await app.session.evaluate(`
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
    await click(app.session, ".dashboard-header .btn-primary");
    await type(app.session, '[role="dialog"] input[placeholder="Workflow name…"]', `Night shots${ENTER}`);
    const canvas = await waitFor(() =>
      app.session.execute(`return location.pathname === "/canvas" && document.querySelector(".project-name")?.textContent`),
      { what: "the canvas page" });
    assert.equal(canvas, "Night shots");

    await click(app.session, 'a[href="/"]');
    const view = await waitFor(async () => {
      const v = await dashboard(app.session);
      return v.cards.length > 0 && v;
    }, { what: "the listed workflow" });
    assert.deepEqual(view.cards, ["Open Night shots"]);
    assert.equal(view.count, "1 workflow");
    assert.equal(view.empty, null);
    assert.equal(await app.session.execute(`return document.querySelector(".workflow-age").textContent`), "Just now");
  });

  test("renames the card on a double click without opening it", async () => {
    await doubleClick(app.session, ".workflow-card");
    // The field takes focus with its text selected, so typing replaces the name.
    await waitFor(() => app.session.execute(`const f = document.activeElement;
      return f?.getAttribute("aria-label") === "Workflow name" && f.selectionEnd - f.selectionStart === f.value.length`),
      { what: "the focused, selected name field" });
    await typeKeys(app.session, ` Night shots, final ${ENTER}`);
    const view = await waitFor(async () => {
      const v = await dashboard(app.session);
      return v.cards[0] !== "Open Night shots" && v;
    }, { what: "the renamed card" });
    assert.deepEqual(view.cards, ["Open Night shots, final"]);
    await new Promise((r) => setTimeout(r, 500)); // longer than a single click waits to open
    assert.equal((await dashboard(app.session)).path, "/", "a double click never opens the card");
  });

  test("keeps the workflow through a restart", async () => {
    await app.close();
    app = await launchApp({ home });
    const view = await drawn(app.session);
    assert.deepEqual(view.cards, ["Open Night shots, final"]);
    assert.equal(view.count, "1 workflow");

    // A click opens it again as the active project.
    await click(app.session, ".workflow-card");
    const opened = await waitFor(() =>
      app.session.execute(`return location.pathname === "/canvas" && document.querySelector(".project-name")?.textContent`),
      { what: "the canvas page" });
    assert.equal(opened, "Night shots, final");
    assert.equal(await app.session.url(), `${appOrigin}/canvas`);
  });
});
