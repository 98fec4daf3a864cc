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
import { openSeeded, storedNode, storedProject } from "./lib/projects.mjs";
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

const at = (id, kind, x) => storedNode(id, kind, { x, y: 40 }, {}, { selected: kind === "ImageNode" });
const NODES = [at("image", "ImageNode", 0), at("video", "VideoNode", 420), at("text", "TextNode", 840), at("audio", "AudioNode", 1260), at("upload", "MediaUploadNode", 1680)];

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
    await openSeeded(app.page, storedProject({ id: "a11y-project", name: "Access", nodes: NODES, viewport: { x: 20, y: 60, zoom: 0.5 } }));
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
