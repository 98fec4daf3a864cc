// The gallery and the model browser in the real window, each figure next to its reference
// measured in the same run:
// - a database of 100,000 saved generations, once of pictures only and once of the mix users have
//   (a video every six rows, audio and text between pictures; real MP4 and WAV files made now
//   with ffmpeg): from the press on "Gallery" to the first tiles painted, and from a search text that matches 1% of the rows to its tiles, through the page's
//   real path (page, bridge, SQL plug-in, page), against the same SQL timed by the sqlite3
//   program's .timer on the same file;
// - frame intervals while the gallery's 60 tiles scroll from top to bottom and back, against the
//   page's idle frame intervals;
// - from opening the model browser to its first cards, against the fake service's own answer
//   time for the same searches (the difference is the page's overhead).
// Run under a display (bench/panels.sh starts Xvfb).

import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { startFakeFal } from "../tools/fake-fal/server.mjs";
import { appOrigin, launchApp, makeHome } from "../tests/e2e/lib/app.mjs";
import { startKeyring } from "../tests/e2e/lib/keyring.mjs";
import { makeVideo, makeWav } from "../tests/e2e/lib/media.mjs";
import { waitFor } from "../tests/e2e/lib/webdriver.mjs";

const ROWS = 100_000;
const runs = Number(process.env.PANELS_RUNS ?? 7);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const ms = (x) => `${x.toFixed(1)} ms`;

const LIST_SQL =
  "SELECT id, file_path, prompt, model_id, workflow_json, media_type, created_at FROM generations ORDER BY created_at DESC LIMIT 60 OFFSET 0";
const SEARCH_SQL =
  "SELECT id, file_path, prompt, model_id, workflow_json, media_type, created_at FROM generations " +
  "WHERE prompt LIKE '%' || 'needle' || '%' OR model_id LIKE '%' || 'needle' || '%' ORDER BY created_at DESC LIMIT 60 OFFSET 0";

// A 1 by 1 PNG, so every tile has a picture to decode.
const PNG = Buffer.from(
  "89504e470d0a1a0a0000000d49484452000000010000000108060000001f15c4890000000d4944415478da63f8cf00000301010018dd8db00000000049454e44ae426082",
  "hex",
);

/** The kind of each row, newest first: pictures only, or a video every six rows with audio and text between pictures. */
const MIXES = {
  pictures: "'image'",
  mixed: `CASE (${ROWS - 1} - i) % 6 WHEN 0 THEN 'video' WHEN 2 THEN 'audio' WHEN 4 THEN 'text' ELSE 'image' END`,
};

/** The database the app opens, with the rows and the index the app creates on its first open. */
function seedDatabase(home, mix) {
  const outputs = join(home, "Documents/Tessaloom/Outputs/2026-01-01");
  mkdirSync(outputs, { recursive: true });
  const picture = join(outputs, "bench.png");
  writeFileSync(picture, PNG);
  const text = join(outputs, "bench.txt");
  writeFileSync(text, "a saved text\n");
  // Two clips, so neighbouring video tiles do not all read one file.
  const videos = [makeVideo(outputs, "bench-a.mp4"), makeVideo(outputs, "bench-b.mp4")];
  const audio = makeWav(outputs, "bench.wav");
  const folder = join(home, "config/com.tessaloom.app");
  mkdirSync(folder, { recursive: true });
  const db = join(folder, "tessaloom.db");
  const seed = `
    CREATE TABLE IF NOT EXISTS generations (id TEXT PRIMARY KEY, file_path TEXT NOT NULL, prompt TEXT NOT NULL DEFAULT '', model_id TEXT NOT NULL DEFAULT '', workflow_json TEXT NOT NULL DEFAULT '{}', media_type TEXT NOT NULL DEFAULT 'image', created_at INTEGER NOT NULL);
    WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < ${ROWS - 1}),
    kinds(i, kind) AS (SELECT i, ${MIXES[mix]} FROM n)
    INSERT INTO generations SELECT printf('%08d-0000-4000-8000-000000000000', i),
      CASE kind WHEN 'video' THEN (CASE i % 12 WHEN 0 THEN '${videos[0]}' ELSE '${videos[1]}' END)
        WHEN 'audio' THEN '${audio}' WHEN 'text' THEN '${text}' ELSE '${picture}' END,
      CASE WHEN i % 100 = 7 THEN 'a needle in row ' || i ELSE 'a quiet lake at dawn, row ' || i END,
      'fal-ai/flux/dev', '{}', kind, 1700000000000 + i * 1000 FROM kinds;
    CREATE INDEX IF NOT EXISTS generations_created_at ON generations (created_at);`;
  execFileSync("sqlite3", [db], { input: seed });
  return db;
}

/** The SQL's own time: the sqlite3 program's .timer, median of `runs` runs. */
function sqlTime(db, sql) {
  const script = `.timer on\n.output /dev/null\n${`${sql};\n`.repeat(runs)}`;
  const out = execFileSync("sqlite3", [db], { input: script, encoding: "utf8" });
  const times = [...out.matchAll(/Run Time: real ([\d.]+)/g)].map((m) => Number(m[1]) * 1000);
  return median(times);
}

const PROJECT = "aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa";
const projects = JSON.stringify({
  state: { projects: [{ id: PROJECT, name: "Bench", createdAt: 1, lastModified: 1, nodes: [], edges: [], viewport: { x: 0, y: 0, zoom: 1 } }], activeProjectId: PROJECT },
  version: 1,
});

async function openCanvas(session) {
  await session.navigate(`${appOrigin}/settings`);
  await session.execute(`localStorage.setItem("tessaloom-projects", arguments[0])`, projects);
  await session.navigate(`${appOrigin}/canvas`);
  await waitFor(() => session.execute(`return !!document.querySelector('button[aria-label="Gallery"]') && !!document.querySelector(".react-flow__viewport")`), {
    what: "the canvas",
  });
  await settled(session);
}

/** Removes the app's home; a file the ending web process still writes there is left behind, not fatal. */
function cleanUp(app) {
  try {
    app.cleanup();
  } catch (error) {
    console.warn(`bench/panels: ${error.message}`);
  }
}

/** Waits until the page draws calm frames (30 in a row under 25 ms), so the page's own start-up is not timed. */
function settled(session) {
  return session.evaluate(`
    const t0 = performance.now();
    await new Promise((resolve) => {
      let last;
      let calm = 0;
      const loop = (t) => {
        if (last !== undefined) calm = t - last < 25 ? calm + 1 : 0;
        last = t;
        if (calm >= 30 || t - t0 > 10000) resolve();
        else requestAnimationFrame(loop);
      };
      requestAnimationFrame(loop);
    });`);
}

/**
 * Runs `start` in the page and resolves with the ms until `ready` holds and that frame was
 * painted: the next frame's callback, which runs once the frame before it was handed on. The
 * next frame's own work (layout and paint while the panel still slides in) is not counted.
 */
function timeInPage(session, start, ready) {
  return session.evaluate(`
    const t0 = performance.now();
    ${start};
    return await new Promise((resolve) => {
      const check = () => ((${ready}) ? requestAnimationFrame(() => resolve(performance.now() - t0)) : requestAnimationFrame(check));
      check();
    });`);
}

const tiles = `document.querySelectorAll(".gallery-panel.is-open .gallery-tile")`;

async function gallery(app) {
  const s = app.session;
  const first = [];
  const search = [];
  let cold;
  // The first opening in the web process also compiles the page's code for these paths; it is
  // reported on its own and not counted.
  for (let run = -1; run < runs; run++) {
    await openCanvas(s);
    const time = await timeInPage(s, `document.querySelector('button[aria-label="Gallery"]').click()`, `${tiles}.length > 0`);
    if (run < 0) cold = time;
    else first.push(time);
    await waitFor(() => s.execute(`return document.querySelector(".gallery-count")?.textContent === "60"`), { what: "60 records" });
    await settled(s);
    const found = await timeInPage(
      s,
      `const field = document.querySelector(".gallery-search input");
       Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, "needle");
       field.dispatchEvent(new Event("input", { bubbles: true }))`,
      `${tiles}.length > 0 && [...${tiles}].every((t) => t.getAttribute("aria-label").includes("needle"))`,
    );
    if (run >= 0) search.push(found);
  }
  return { first, search, cold };
}

/** rAF intervals: idle for two seconds, then while the tiles scroll down and up again. */
async function scrollFrames(app) {
  const s = app.session;
  await openCanvas(s);
  await s.execute(`document.querySelector('button[aria-label="Gallery"]').click()`);
  await waitFor(() => s.execute(`return ${tiles}.length > 0`), { what: "tiles" });
  await new Promise((r) => setTimeout(r, 1500));
  // Each part in its own script, so none runs into the driver's script time limit.
  await s.execute(`
    window.__benchFrames = (ms, step) => new Promise((resolve) => {
      const out = [];
      let last;
      const end = performance.now() + ms;
      const loop = (t) => {
        if (last !== undefined) out.push(t - last);
        last = t;
        if (step && step()) return resolve(out);
        if (!step && t > end) return resolve(out);
        requestAnimationFrame(loop);
      };
      requestAnimationFrame(loop);
    });`);
  const idle = await s.evaluate(`return await window.__benchFrames(2000);`);
  // The cheapest change a frame can carry: a 4 px square changing colour. Every changed frame
  // goes through the same window compositing, so this is the floor any scrolling can reach.
  const floor = await s.evaluate(`
    const dot = document.createElement("div");
    dot.style.cssText = "position:fixed;left:700px;top:450px;width:4px;height:4px;z-index:100;background:#000";
    document.body.append(dot);
    let changes = 0;
    const floor = await window.__benchFrames(0, () => ((dot.style.background = ++changes % 2 ? "#000" : "#010101"), changes >= 120));
    dot.remove();
    return floor;`);
  const scrolled = await s.evaluate(`
    const box = document.querySelector(".gallery-scroll");
    let down = true;
    let trips = 0;
    const stop = performance.now() + 28000;
    const scrolling = await window.__benchFrames(0, () => {
      const before = box.scrollTop;
      box.scrollTop = before + (down ? 12 : -12);
      if (down && (box.scrollTop + box.clientHeight >= box.scrollHeight - 1 || box.scrollTop === before)) (down = false), trips++;
      return (!down && box.scrollTop <= 0) || performance.now() > stop;
    });
    return { scrolling, height: box.scrollHeight, view: box.clientHeight, reachedBottom: trips > 0, end: box.scrollTop };`);
  return { idle, floor, ...scrolled };
}

async function modelBrowser() {
  const fake = await startFakeFal();
  const answers = [];
  fake.server.prependListener("request", (req, res) => {
    if (!req.url.startsWith("/v1/models")) return;
    const t0 = performance.now();
    res.on("finish", () => req.method === "GET" && answers.push(performance.now() - t0));
  });
  const keyring = await startKeyring();
  const app = await launchApp({ env: { ...keyring.env, TESSALOOM_FAL_ORIGIN: fake.origin } });
  const s = app.session;
  const total = [];
  const service = [];
  try {
    await s.evaluate(`await window.__TESSALOOM_IPC__.invoke("plugin:credentials|set", { provider: "fal", key: "bench-key" })`);
    for (let run = 0; run < runs + 1; run++) {
      await openCanvas(s);
      await s.execute(`document.querySelector('button[aria-label="Add Node"]').click()`);
      const entry = await waitFor(() => s.execute(`return [...document.querySelectorAll("button, [role=menuitem]")].find((b) => /fal/i.test(b.textContent) && /import|browse/i.test(b.textContent))?.textContent ?? null`), {
        what: "the palette's model import entry",
      });
      answers.length = 0;
      const time = await timeInPage(
        s,
        `[...document.querySelectorAll("button, [role=menuitem]")].find((b) => b.textContent === ${JSON.stringify(entry)}).click()`,
        `document.querySelectorAll(".model-card").length > 0`,
      );
      // The first opening warms the page's code paths; it is not counted.
      if (run === 0) continue;
      total.push(time);
      service.push(Math.max(...answers));
    }
  } finally {
    await app.kill();
    cleanUp(app);
    keyring.stop();
    await fake.close();
  }
  return { total, service };
}

/** PANELS_ONLY=browser measures the model browser alone (for quicker rounds while working on it). */
async function browserOnly() {
  const browser = await modelBrowser();
  reportBrowser(browser);
}

function reportBrowser(browser) {
  const overhead = browser.total.map((t, i) => t - browser.service[i]);
  // The goal holds for every opening, so the slowest one is shown beside the median.
  console.log(
    `model browser, opening to the first cards (median of ${browser.total.length}): ${ms(median(browser.total))}, ` +
      `the fake service's answer ${ms(median(browser.service))}, page overhead ${ms(median(overhead))}, ` +
      `${ms(Math.min(...overhead))} to ${ms(Math.max(...overhead))} (goal: under 50 ms in every opening)`,
  );
}

/** One gallery, pictures only or mixed: its own home, database and window. */
async function galleryCase(mix) {
  const home = makeHome();
  const db = seedDatabase(home, mix);
  const sql = { list: sqlTime(db, LIST_SQL), search: sqlTime(db, SEARCH_SQL) };
  const keyring = await startKeyring();
  const app = await launchApp({ home, env: keyring.env });
  try {
    return { mix, sql, page: await gallery(app), frames: await scrollFrames(app) };
  } finally {
    await app.kill();
    cleanUp(app);
    keyring.stop();
  }
}

function reportGallery({ mix, sql, page, frames }) {
  const row = (label, a, b, goal) => console.log(`  ${label}: page ${ms(a)}, reference ${ms(b)}, page adds ${ms(a - b)} (${goal})`);
  const kinds = mix === "mixed" ? "videos, audio and text among pictures" : "pictures only";
  console.log(`gallery over ${ROWS.toLocaleString("en")} rows, ${kinds} (median of ${runs}; reference: the same SQL in sqlite3, .timer):`);
  row("first tiles painted after the press", median(page.first), sql.list, "goal: adds at most 50 ms");
  console.log(`  (the first press in the web process, not counted: ${ms(page.cold)})`);
  row("search matching 1% of the rows, to its tiles", median(page.search), sql.search, "goal: adds at most 100 ms");
  const idle = percentile(frames.idle, 0.95);
  const scrolling = percentile(frames.scrolling, 0.95);
  console.log(
    `  scroll over ${frames.height} px, ${frames.scrolling.length} frames: p95 interval ${ms(scrolling)}, idle p95 ${ms(idle)} ` +
      `(median ${ms(median(frames.idle))}), ratio ${(scrolling / idle).toFixed(2)} (goal: at most 1.5)` +
      (frames.reachedBottom && frames.end <= 0 ? "" : ` [incomplete: bottom ${frames.reachedBottom}, back at ${frames.end}]`),
  );
  const floor = percentile(frames.floor, 0.95);
  console.log(`  floor: a 4 px square changing colour each frame, p95 ${ms(floor)}, ratio ${(floor / idle).toFixed(2)} to idle; scrolling is ${(scrolling / floor).toFixed(2)}× the floor`);
}

async function main() {
  // PANELS_ONLY=pictures or =mixed measures that gallery alone.
  const mixes = Object.keys(MIXES).filter((mix) => !process.env.PANELS_ONLY || process.env.PANELS_ONLY === mix);
  const galleries = [];
  for (const mix of mixes) galleries.push(await galleryCase(mix));
  const browser = process.env.PANELS_ONLY ? undefined : await modelBrowser();
  for (const result of galleries) reportGallery(result);
  if (browser) reportBrowser(browser);
}

if (process.env.PANELS_ONLY === "browser") await browserOnly();
else await main();
