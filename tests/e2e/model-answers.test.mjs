// A model's answer is outside input: a Text node's answer of pathological Markdown opens in the
// real window's viewer without a frame over 200 ms beyond what opening the viewer on an ordinary
// answer takes on this machine (the answer is shown as plain text once its structure is too
// deep or too wide), and an image in an answer is never fetched.

import assert from "node:assert/strict";
import { createServer } from "node:http";
import { after, before, describe, test } from "node:test";
import { launchApp } from "./lib/app.mjs";
import { waitFor } from "./lib/page.mjs";
import { openSeeded, storedNode, storedProject } from "./lib/projects.mjs";

const PROJECT_ID = "5a0e4c2b-7d1f-4f3e-8b6a-2c9d0e1f3a47";
const NODE_ID = "answer";
const MAX_FRAME_MS = 200;

const textNode = (text) => storedNode(NODE_ID, "TextNode", { x: 0, y: 0 }, { model: { provider: "fal", id: "openrouter/router" }, text });

describe("a model's answer in the text viewer", () => {
  let app;
  let page;
  let imageRequests = 0;
  let imageServer;
  let imagePort;
  before(async () => {
    imageServer = createServer((_request, response) => {
      imageRequests++;
      response.writeHead(200, { "content-type": "image/png" }).end();
    });
    await new Promise((resolve) => imageServer.listen(0, "127.0.0.1", resolve));
    imagePort = imageServer.address().port;
    app = await launchApp();
    page = app.page;
  });
  after(async () => {
    await app?.kill();
    app?.cleanup();
    imageServer?.close();
  });

  /** Opens the answer in the viewer; answers the longest frame from the key press until it is drawn. */
  async function openAnswer(text) {
    await openSeeded(page, storedProject({ id: PROJECT_ID, name: "Answers", nodes: [textNode(text)], viewport: { x: 40, y: 80, zoom: 1 } }));
    const node = { css: `.react-flow__node[data-id="${NODE_ID}"]` };
    await page.hover(node);
    const fullscreen = await page.find({ role: "button", name: "Fullscreen", within: node });
    await page.execute(`arguments[0].focus()`, fullscreen);
    // Frames counted from just before the key until a second after the viewer is drawn.
    await page.execute(`
      window.__frames = { last: performance.now(), longest: 0 };
      const tick = (now) => {
        const f = window.__frames;
        f.longest = Math.max(f.longest, now - f.last);
        f.last = now;
        if (!f.stop) requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);`);
    await page.press("Enter");
    await page.find({ css: ".text-viewer-body", within: { role: "dialog" } }, { timeout: 60000 });
    await new Promise((r) => setTimeout(r, 1000));
    const longest = await page.execute(`window.__frames.stop = true; return Math.max(window.__frames.longest, performance.now() - window.__frames.last)`);
    const shown = await page.execute(`const body = document.querySelector(".text-viewer-body");
      return { plain: !!body.querySelector(".large-text-scroll"), text: body.textContent.slice(0, 200) }`);
    await page.press("Escape");
    await page.waitForGone({ role: "dialog" });
    return { longest, ...shown };
  }

  const ordinary = "# Plan\n\n- **one**\n  - two\n\n> quoted\n\n| a | b |\n|---|---|\n| 1 | 2 |";
  // The longest frame of opening the viewer on an ordinary answer: the dialog's own cost on a
  // machine that may be loaded by other work.
  let reference = 0;
  test("an ordinary answer is laid out as Markdown", async () => {
    for (let i = 0; i < 3; i++) {
      const shown = await openAnswer(ordinary);
      assert.equal(shown.plain, false);
      reference = Math.max(reference, shown.longest);
    }
  });

  const wideRow = (cell) => `|${`${cell}|`.repeat(5000)}`;
  const cases = [
    ["nested quotes", `${"> ".repeat(10_000)}x`],
    ["many lines of deep quotes", `${"> ".repeat(30)}x\n\n`.repeat(700)],
    ["open brackets", "[".repeat(20_000)],
    ["links inside links", "[a](".repeat(5_000)],
    ["nested lists", `${"- ".repeat(10_000)}x`],
    ["lists nested by indentation", Array.from({ length: 150 }, (_, i) => `${"  ".repeat(i)}- x`).join("\n")],
    ["a wide table", [wideRow("a"), wideRow("-"), wideRow("1")].join("\n")],
    ["emphasis never closed", "*a ".repeat(10_000)],
  ];
  for (const [name, text] of cases) {
    test(`${name} open as plain text without a frame over ${MAX_FRAME_MS} ms longer than an ordinary answer's`, async () => {
      const shown = await openAnswer(text);
      const allowed = Math.max(MAX_FRAME_MS, reference + MAX_FRAME_MS);
      assert.ok(shown.longest < allowed, `longest frame ${Math.round(shown.longest)} ms, an ordinary answer's ${Math.round(reference)} ms`);
      assert.ok(shown.plain, "shown as plain text");
      assert.equal(shown.text, text.slice(0, 200), "the answer is shown as it came");
    });
  }

  test("an image in an answer is a link and is never fetched", async () => {
    const address = `http://127.0.0.1:${imagePort}/leak.png?d=secret`;
    await openAnswer(`See ![the chart](${address}) here.`);
    const node = { css: `.react-flow__node[data-id="${NODE_ID}"]` };
    await page.hover(node);
    const fullscreen = await page.find({ role: "button", name: "Fullscreen", within: node });
    await page.execute(`arguments[0].focus()`, fullscreen);
    await page.press("Enter");
    const link = await page.find({ role: "link", name: "the chart", within: { role: "dialog" } });
    assert.equal(await page.execute(`return arguments[0].getAttribute("href")`, link), address);
    assert.equal(await page.execute(`return document.querySelectorAll(".text-viewer-body img").length`), 0);
    await new Promise((r) => setTimeout(r, 500));
    assert.equal(imageRequests, 0, "nothing asked the image's address");
  });
});
