// Saved videos and audio in the gallery, with real files: a video tile draws its first frame,
// and the detail view's players stream and play.

import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { insertGeneration } from "./lib/generations.mjs";
import { makeVideo, makeWav, pixelsOf } from "./lib/media.mjs";
import { openSeeded, storedProject } from "./lib/projects.mjs";
import { launchWithServices } from "./lib/services.mjs";

const PROJECT = "44444444-4444-4444-8444-444444444444";

const videoTile = { css: `.gallery-panel.is-open .gallery-tile[data-media-type="video"]` };

describe("the gallery's videos and audio", () => {
  let services;
  let app;
  let page;
  before(async () => {
    services = await launchWithServices({ keys: {} });
    ({ app, page } = services);
    const outputs = join(app.home, "Documents/Tessaloom/Outputs/2026-01-01");
    mkdirSync(outputs, { recursive: true });
    await insertGeneration(page, { id: "video-1", filePath: makeVideo(outputs), prompt: "colour bars", mediaType: "video", createdAt: 2 });
    await insertGeneration(page, { id: "audio-1", filePath: makeWav(outputs), prompt: "a tone", mediaType: "audio", createdAt: 1 });
    await openSeeded(app.page, storedProject({ id: PROJECT, name: "Media" }));
    await page.click({ role: "button", name: "Gallery" });
    await page.find(videoTile);
  });
  after(() => services?.stop());

  test("a video tile shows the clip's first frame", async () => {
    const frame = { css: `${videoTile.css} img.gallery-tile-media` };
    await page.waitFor(async () => (await page.exists(frame)) && (await page.property(frame, "complete")), { what: "the tile's first frame" });
    await page.settled({ css: ".gallery-panel" });
    const shot = await page.screenshot(join(app.home, "shots/gallery-video-tile.png"));
    const box = await page.rect(videoTile);
    const pixels = pixelsOf(shot, { x: box.x + 4, y: box.y + 4, width: box.width - 8, height: box.height - 8 });
    const lit = pixels.filter(([r, g, b]) => r + g + b > 120).length;
    assert.ok(lit > pixels.length / 2, `${lit} of ${pixels.length} pixels are lit`);
  });

  test("the detail view's video and audio stream and play", async () => {
    await page.click(videoTile);
    const video = { css: ".gallery-detail video" };
    await page.waitFor(async () => (await page.property(video, "videoWidth")) > 0, { what: "the video's size" });
    assert.equal(await page.property(video, "videoWidth"), 320);
    assert.equal(await page.property(video, "error"), null);

    await page.press("Escape");
    await page.click({ css: `.gallery-panel.is-open .gallery-tile[data-media-type="audio"]` });
    const audio = { css: ".gallery-detail audio" };
    await page.execute(`document.querySelector(".gallery-detail audio").play()`);
    await page.waitFor(async () => (await page.property(audio, "currentTime")) > 0.3, { what: "the audio playing" });
    assert.equal(await page.property(audio, "error"), null);
  });
});
