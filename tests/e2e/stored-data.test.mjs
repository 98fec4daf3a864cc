// Stored data is outside input: malformed projects and settings seeded into local storage must
// leave the good projects listed on the dashboard and the window usable, and nothing stored is
// lost — a value this build cannot take whole is backed up before it is first replaced.

import assert from "node:assert/strict";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { appOrigin, launchApp } from "./lib/app.mjs";
import { Keys } from "./lib/page.mjs";
import { PROJECTS_KEY, storedProject, storedProjects } from "./lib/projects.mjs";

const SETTINGS = "tessaloom-settings";
const cards = { role: "button", name: /^Open / };
const count = { text: /^\d+ workflows?$/ };

const project = (id, name, lastModified) => storedProject({ id, name, createdAt: lastModified });
const malformedProjects = [
  null,
  42,
  {},
  "not a project",
  { ...project("p-object-name", "x", 3000), name: { first: "Object" } },
  { ...project("p-text-date", "Dated", 0), lastModified: "2026-01-02T03:04:05Z", createdAt: "yesterday" },
  project("p-good-1", "Kept one", 2000),
  project("p-good-2", "Kept two", 1000),
];
const listedNames = ["Open Dated", "Open Kept one", "Open Kept two", "Open Untitled Workflow"];

describe("stored data this build cannot take whole", () => {
  let app;
  let page;
  before(async () => {
    app = await launchApp();
    page = app.page;
    // The first start records the version it announced; wait for that write so it cannot land on a seed.
    await page.waitFor(() => page.execute(`return JSON.parse(localStorage.getItem("${SETTINGS}"))?.state.lastSeenVersion`), {
      what: "the first start's settings",
    });
  });
  after(async () => {
    await app?.kill();
    app?.cleanup();
  });

  /** Replaces local storage with these values and loads the page again, as a new start would. */
  async function startWith(values) {
    await page.execute(`localStorage.clear(); for (const [k, v] of Object.entries(arguments[0])) localStorage.setItem(k, v);`, values);
    await page.session.navigate(`${appOrigin}/`);
    await page.find({ role: "heading", level: 1 });
  }
  const item = (key) => page.execute(`return localStorage.getItem(arguments[0])`, key);
  const sortedCards = async () => (await page.names(cards)).sort();

  test("lists the good projects at a usable scale, rewrites nothing at start, and backs the value up before a change", async () => {
    const projectsText = JSON.stringify(storedProjects(malformedProjects, "p-good-1"));
    const settingsText = JSON.stringify({ state: { uiScale: 1e9, outputDirectory: "/home/someone/Renders", lastSeenVersion: "0.0.1" }, version: 0 });
    await startWith({ [PROJECTS_KEY]: projectsText, [SETTINGS]: settingsText });

    await page.waitFor(async () => (await page.names(cards)).length === 4, { what: "the readable projects" });
    assert.deepEqual(await sortedCards(), listedNames);
    assert.equal(await page.text(count), "4 workflows");
    const layout = await page.execute(`return { root: document.getElementById("root").getBoundingClientRect().width, window: innerWidth }`);
    assert.equal(layout.root, layout.window, "a scale of 1e9 falls back to 1: the page fills the window");
    await page.screenshot(join(app.home, "shots/stored-malformed.png"));

    assert.equal(await item(PROJECTS_KEY), projectsText, "the stored projects are not rewritten at start");
    assert.equal(await item(`${PROJECTS_KEY}-backup`), null);

    // Announcing the new version is a settings change: the original value is backed up first, and the
    // rewritten one keeps the good members.
    await page.waitFor(async () => (await item(`${SETTINGS}-backup`)) === settingsText, { what: "the settings backup" });
    const settings = JSON.parse(await item(SETTINGS)).state;
    assert.deepEqual([settings.uiScale, settings.outputDirectory], [1, "/home/someone/Renders"]);

    // The settings page shows the members that were good, each on its own.
    await page.click({ role: "link", name: "Settings" });
    await page.waitForPath("/settings");
    await page.click({ role: "button", name: "Output" });
    await page.find({ text: "/home/someone/Renders" });
    await page.session.navigate(`${appOrigin}/`);

    await page.click({ role: "button", name: "New" });
    await page.type({ role: "textbox", name: "Workflow name" }, `Fresh${Keys.Enter}`);
    await page.waitForPath("/canvas");
    await page.waitFor(async () => (await item(`${PROJECTS_KEY}-backup`)) === projectsText, { what: "the backup of the original value" });
    const saved = JSON.parse(await item(PROJECTS_KEY));
    assert.equal(saved.version, 1);
    assert.deepEqual(saved.state.projects.map((p) => p.name).sort(), ["Dated", "Fresh", "Kept one", "Kept two", "Untitled Workflow"]);
  });

  test("migrates an older value with a bad entry, backing it up first", async () => {
    const old = { state: { projects: [null, { id: "p-old", name: "From version 0", lastModified: 500, nodes: [], edges: [] }] }, version: 0 };
    const text = JSON.stringify(old);
    await startWith({ [PROJECTS_KEY]: text });
    await page.find({ role: "button", name: "Open From version 0" });
    assert.equal(await item(`${PROJECTS_KEY}-backup`), text);
    const saved = JSON.parse(await item(PROJECTS_KEY));
    assert.deepEqual([saved.version, saved.state.projects.length, saved.state.projects[0].createdAt], [1, 1, 500]);
  });

  test("reads a newer version without writing it at start", async () => {
    const newer = JSON.stringify({ state: { projects: [project("p-new", "From a newer build", 10), { id: "f", kind: "folder" }], folders: [] }, version: 7 });
    await startWith({ [PROJECTS_KEY]: newer });
    await page.find({ role: "button", name: "Open From a newer build" });
    assert.equal(await item(PROJECTS_KEY), newer);
    assert.equal(await item(`${PROJECTS_KEY}-backup`), null);
  });
});
