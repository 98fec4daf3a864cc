// Accessibility checks in the real window: axe-core runs against each page a user reaches (the
// dashboard, the canvas holding one node of each kind with its parameter panel, settings, the
// model browser and the gallery), and no critical or serious finding may remain except the few
// colour contrasts that the product's own palette sets, listed below with their reason.

import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { appOrigin, repo } from "./lib/app.mjs";
import { insertGeneration } from "./lib/generations.mjs";
import { waitFor } from "./lib/page.mjs";
import { launchWithServices } from "./lib/services.mjs";

const AXE_SOURCE = readFileSync(join(repo, "web/node_modules/axe-core/axe.min.js"), "utf8");

/**
 * Findings accepted on purpose: the rule, a CSS selector the offending element matches, and why.
 * Only colour contrasts that the product's palette forces belong here.
 */
const ACCEPTED = [
  { rule: "color-contrast", selector: ".btn-primary", reason: "white on the accent #f3330f (3.9:1), the product's primary button colours" },
  { rule: "color-contrast", selector: ".settings-save", reason: "the same white-on-accent primary button (Save Settings)" },
  { rule: "color-contrast", selector: ".parameter-label", reason: "the parameter panel's labels in the muted #52525b on the panel's surface (about 2.3:1)" },
];

const accepted = (rule, matches) => ACCEPTED.some((a) => a.rule === rule && matches.includes(a.selector));

/** Runs axe on the whole document; returns the serious and critical findings, one per element. */
async function audit(page) {
  if (!(await page.execute("return typeof window.axe === 'object'"))) await page.execute(`${AXE_SOURCE}\nreturn true;`);
  const found = await page.evaluate(
    `const result = await window.axe.run(document, { runOnly: ["wcag2a", "wcag2aa", "best-practice"], resultTypes: ["violations"] });
     return result.violations.filter((v) => v.impact === "serious" || v.impact === "critical").flatMap((v) =>
       v.nodes.map((n) => {
         const el = document.querySelector(n.target[0]);
         return { rule: v.id, impact: v.impact, target: n.target.join(" "), html: n.html.slice(0, 160),
           matches: args[0].filter((s) => { try { return !!el && el.matches(s); } catch { return false; } }) };
       }));`,
    ACCEPTED.map((a) => a.selector),
  );
  return found.filter((f) => !accepted(f.rule, f.matches));
}

async function assertClean(page, where) {
  // Fades still running would be measured half-transparent; endless ones (a loading pulse) never end.
  await waitFor(() => page.execute(`return document.getAnimations().every((a) => a.effect?.getTiming().iterations === Infinity)`), {
    what: "the page's fades to finish",
  });
  const left = await audit(page);
  assert.deepEqual(left.map(({ rule, impact, target, html }) => ({ rule, impact, target, html })), [], `accessibility findings on ${where}`);
}

const common = { runState: "idle", progress: 0, errorMessage: null };
const generation = { inputs: { prompt: "" }, lastSavedPath: null };
const at = (id, type, x, data) => ({ id, type, position: { x, y: 40 }, selected: type === "ImageNode", data: { kind: type, ...common, ...data } });
const NODES = [
  at("image", "ImageNode", 0, { title: "Image", outputType: "image", model: { provider: "fal", id: "fal-ai/nano-banana-pro" }, ...generation, lastOutputUrl: null }),
  at("video", "VideoNode", 420, { title: "Video", outputType: "video", model: { provider: "fal", id: "fal-ai/kling-video/o3/standard/text-to-video" },
    ...generation, lastOutputUrl: null, fileName: "", mimeType: "", sourcePath: "" }),
  at("text", "TextNode", 840, { title: "Text", outputType: "text", model: { provider: "fal", id: "google/gemini-3-pro-preview" }, ...generation, text: "" }),
  at("audio", "AudioNode", 1260, { title: "Audio", outputType: "audio", model: { provider: "fal", id: "fal-ai/minimax/speech-2.8-hd" }, ...generation, lastOutputUrl: null }),
  at("upload", "MediaUploadNode", 1680, { title: "Media Upload", outputType: "image", fileName: "", mimeType: "", mediaUrl: null, replicateUrl: null }),
];

describe("accessibility of each page", () => {
  let services;
  let fake;
  let app;
  let page;
  before(async () => {
    services = await launchWithServices();
    ({ fake, app, page } = services);
  });
  after(() => services?.stop());

  test("the dashboard", async () => {
    await app.session.navigate(`${appOrigin}/`);
    await page.find({ role: "button", name: "New" });
    await assertClean(page, "the dashboard");
  });

  test("the settings page", async () => {
    await app.session.navigate(`${appOrigin}/settings`);
    await page.find({ role: "heading", level: 1 });
    await assertClean(page, "the settings page");
  });

  test("the canvas with one node of each kind, the model browser and the gallery", async () => {
    const project = { id: "a11y-project", name: "Access", createdAt: 1, lastModified: 1, nodes: NODES, edges: [], viewport: { x: 20, y: 60, zoom: 0.5 } };
    await app.session.navigate(`${appOrigin}/settings`);
    await page.execute(
      `localStorage.setItem("tessaloom-projects", JSON.stringify({ state: { projects: [arguments[0]], activeProjectId: arguments[0].id }, version: 1 }));`,
      project,
    );
    await app.session.navigate(`${appOrigin}/canvas`);
    await waitFor(() => page.execute(`return document.querySelectorAll(".react-flow__node").length === arguments[0]`, NODES.length), { what: "the nodes" });
    // The selected Image node brings up the parameter panel, audited with the canvas.
    await page.find({ role: "region", name: "Parameters" });
    await assertClean(page, "the canvas");

    await page.click({ role: "button", name: "Add Node" });
    await page.click({ role: "button", name: /^Import Model from Fal/, within: { role: "region", name: "Add Node" } });
    await page.find({ role: "dialog", name: "Browse Fal Models" });
    await waitFor(async () => (await page.findAll({ css: ".model-card-title" })).length > 0, { what: "the model cards" });
    await assertClean(page, "the model browser");
    await page.press("Escape");
    await page.waitForGone({ role: "dialog", name: "Browse Fal Models" });
    await waitFor(async () => !(await page.execute(`return !!document.querySelector(".dialog-overlay")`)), { what: "the backdrop gone" });

    // One saved result, so the gallery shows a tile (its file need not exist).
    await insertGeneration(page, {
      id: "a11y-tile", filePath: join(app.home, "Documents/Tessaloom/Outputs/a11y-tile.png"), prompt: "a quiet harbour", modelId: "fal-ai/nano-banana-pro",
    });
    await page.click({ role: "button", name: "Gallery" });
    await page.find({ role: "listitem", name: "a quiet harbour" });
    await page.find({ role: "complementary", name: "Gallery" });
    await assertClean(page, "the gallery");
  });
});
