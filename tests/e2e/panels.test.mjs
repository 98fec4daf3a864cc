// The canvas page's panels in the real window, against the loopback fake of the model service:
// a model chosen in the model browser is imported, lands on the canvas as a node and runs; the
// gallery lists the saved results, searches them, deletes one, and a tile dragged onto the
// canvas becomes a Media Upload node.

import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { defaultCatalog } from "../../tools/fake-fal/catalog.mjs";
import { openSeeded, storedProject } from "./lib/projects.mjs";
import { launchWithServices } from "./lib/services.mjs";
import { insertGeneration } from "./lib/generations.mjs";
import { Keys } from "./lib/page.mjs";

const PROJECT = "33333333-3333-4333-8333-333333333333";

/** A model that no catalogue knows, so choosing it imports its schema first. */
function paintersCatalog(origin) {
  const models = defaultCatalog();
  const base = models.find((m) => m.endpoint_id === "fal-ai/nano-banana-pro");
  const painter = structuredClone(base);
  painter.endpoint_id = "fake/e2e-painter";
  painter.metadata = { ...painter.metadata, display_name: "E2E Painter", description: "Paints <b>anything</b>", thumbnail_url: `${origin}/media/thumb.png` };
  return [painter, ...models];
}

const nodes = (page) =>
  page.execute(`return [...document.querySelectorAll(".react-flow__node")].map((n) => ({ id: n.dataset.id, type: [...n.classList].find((c) => c.startsWith("react-flow__node-"))?.slice(17) }))`);

describe("the canvas panels", () => {
  let services;
  let fake;
  let app;
  let page;
  before(async () => {
    services = await launchWithServices();
    ({ fake, app, page } = services);
    fake.models = paintersCatalog(fake.origin);
    await openSeeded(app.page, storedProject({ id: PROJECT, name: "Panels" }));
    await page.find({ role: "button", name: "Gallery" });
  });
  after(() => services?.stop());

  test("a model chosen in the browser is imported, placed on the canvas and run", async () => {
    await page.click({ role: "button", name: "Add Node" });
    await page.click({ role: "button", name: /^Import Model from Fal/, within: { role: "region", name: "Add Node" } });
    const dialog = await page.find({ role: "dialog", name: "Browse Fal Models" });
    await page.find({ text: "fake/e2e-painter", within: dialog });
    // Outside text shows as text; the thumbnail comes from the fake's loopback origin.
    assert.ok(await page.exists({ text: "Paints <b>anything</b>", within: dialog }));
    await page.type({ role: "searchbox", name: "Search Fal models…" }, "painter");
    await page.waitFor(async () => (await page.texts({ css: ".model-card-title" })).join() === "fake/e2e-painter", { what: "the search" });
    const searches = fake.requests.filter((r) => r.path === "/v1/models" && r.method === "GET").map((r) => Object.fromEntries(r.query));
    assert.deepEqual(searches.at(-1), { q: "painter", limit: "24" });

    await page.click({ role: "button", name: /fake\/e2e-painter/ });
    await page.waitForGone({ role: "dialog", name: "Browse Fal Models" });
    // The backdrop fades out with it; until then it takes the presses.
    await page.waitFor(async () => !(await page.execute(`return !!document.querySelector(".dialog-overlay")`)), { what: "the backdrop gone" });
    const imported = fake.requests.find((r) => r.path === "/v1/models" && r.query.some(([k, v]) => k === "endpoint_id" && v === "fake/e2e-painter"));
    assert.ok(imported, "the schema was imported");
    const [node] = await page.waitFor(async () => {
      const list = await nodes(page);
      return list.length === 1 && list;
    }, { what: "the new node" });
    assert.equal(node.type, "ImageNode");

    // Selected by a short drag of its header, as a user moves a node into place.
    const box = await page.rect({ css: `.react-flow__node[data-id="${node.id}"]` });
    await page.drag({ x: box.x + 120, y: box.y + 12 }, { x: box.x + 100, y: box.y + 2 });
    await page.find({ role: "region", name: "Parameters" });
    assert.ok(await page.exists({ text: "fake/e2e-painter", within: { role: "region", name: "Parameters" } }));
    await page.type({ role: "textbox", name: "Prompt", within: { css: `.react-flow__node[data-id="${node.id}"]` } }, "a red fox");
    await page.click({ role: "button", name: "Run", within: { css: `.react-flow__node[data-id="${node.id}"]` } });
    await page.waitFor(() => fake.requests.some((r) => r.method === "POST" && r.path === "/fake/e2e-painter"), { what: "the run", timeout: 30000 });
    const submitted = fake.requests.find((r) => r.method === "POST" && r.path === "/fake/e2e-painter");
    assert.equal(JSON.parse(submitted.body).prompt, "a red fox");
    // The result is saved and recorded for the gallery.
    await page.waitFor(
      () => page.evaluate(`return (await window.__TESSALOOM_IPC__.invoke("plugin:sql|select", { db: "sqlite:tessaloom.db", query: "SELECT COUNT(*) AS n FROM generations", values: [] }))[0].n === 1`),
      { what: "the saved generation", timeout: 30000 },
    );
  });

  test("the gallery lists, searches and deletes saved results, and a tile dropped on the canvas becomes a Media Upload node", async () => {
    const outputs = join(app.home, "Documents/Tessaloom/Outputs");
    const insert = (id, prompt, mediaType, createdAt) =>
      insertGeneration(page, { id, filePath: join(outputs, `${id}.wav`), prompt, modelId: "fal-ai/tts", mediaType, createdAt });
    await insert("e2e-audio", "a whale song", "audio", Date.now() + 1000);
    await insert("e2e-gone", "a missing file", "image", Date.now() + 2000);
    const count = await page.evaluate(`return (await window.__TESSALOOM_IPC__.invoke("plugin:sql|select", { db: "sqlite:tessaloom.db", query: "SELECT COUNT(*) AS n FROM generations", values: [] }))[0].n`);

    await page.click({ role: "button", name: "Gallery" });
    const panel = await page.find({ role: "complementary", name: "Gallery" });
    await page.waitFor(async () => (await page.names({ role: "listitem", within: panel })).length === count, { what: "the tiles" });
    assert.deepEqual((await page.names({ role: "listitem", within: panel })).slice(0, 2), ["a missing file", "a whale song"]);

    await page.type({ role: "searchbox", name: "Search by prompt or model" }, "whale");
    await page.waitFor(async () => (await page.names({ role: "listitem", within: panel })).join() === "a whale song", { what: "the search" });
    await page.type({ role: "searchbox", name: "Search by prompt or model" }, Keys.Backspace.repeat("whale".length));
    await page.waitFor(async () => (await page.names({ role: "listitem", within: panel })).length === count, { what: "the full list" });

    // A row whose file is gone still shows a tile, and it can be deleted.
    assert.ok(!existsSync(join(outputs, "e2e-gone.wav")));
    await page.rightClick({ role: "listitem", name: "a missing file" });
    await page.click({ role: "menuitem", name: "Delete" });
    await page.waitFor(async () => (await page.names({ role: "listitem", within: panel })).length === count - 1, { what: "the deletion" });

    const before = (await nodes(page)).length;
    // Dropped on the bare pane: a node there (the first test's result) takes drops of its own.
    const spot = await page.execute(`return [[900, 500], [1150, 300], [1100, 180], [300, 650]].map(([x, y]) => ({ x, y }))
      .find(({ x, y }) => document.elementFromPoint(x, y)?.classList.contains("react-flow__pane")) ?? null`);
    assert.ok(spot, "a bare point of the pane");
    await page.dragWithSystemPointer({ role: "listitem", name: "a whale song" }, spot);
    const upload = await page.waitFor(async () => {
      const list = await nodes(page);
      return list.length === before + 1 && list.find((n) => n.type === "MediaUploadNode");
    }, { what: "the Media Upload node" });
    assert.ok(upload);
    await page.press("Escape");
    await page.waitForGone({ role: "complementary", name: "Gallery" });
  });
});
