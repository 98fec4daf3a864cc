// The canvas with a 500-node, 600-edge project in the real window, each figure next to its
// reference measured in the same run:
// - frame times while one node is dragged for 2 s, against a bare page of the node-graph library
//   with default nodes and edges in the same places (bench/canvas/reference.jsx), mounted in
//   the same window over an idle page of the app;
// - the first touch of a just-opened workflow on a freshly loaded page, once its frames are calm:
//   the longest frame in the 3 s after the first click on a node, and the frames of the first
//   drag that follows, beside the warmed drag and the bare library's; in a newly started app, as
//   a user meets it, and on a page reloaded in the app the other figures are measured in (whose
//   web process has loaded the page dozens of times, and collects their garbage meanwhile);
// - from the press on the dashboard's card to the first painted canvas, against an empty project;
// - one debounced save (serialising and writing the project list), against an empty project;
//   and whether any save ran while the drag was in progress.
// Run under a display (bench/canvas.sh starts Xvfb).

import { writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { appOrigin, launchApp, repo } from "../tests/e2e/lib/app.mjs";
import { waitFor } from "../tests/e2e/lib/webdriver.mjs";
import { benchGraph } from "./canvas/graph.mjs";

const runs = Number(process.env.CANVAS_RUNS ?? 3);
// An opening varies by tens of milliseconds from one to the next: the figure takes this many
// more of each, alternating, besides one of each per run.
const extraOpens = Number(process.env.CANVAS_OPENS ?? 6);
const web = join(repo, "web");
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const ms = (x) => `${x.toFixed(1)} ms`;
const ratio = (a, b) => (b > 0 ? `${(a / b).toFixed(2)}x` : "reference under 1 ms");

async function buildReference() {
  const require = createRequire(join(web, "package.json"));
  const { build } = await import(require.resolve("vite"));
  const out = join(repo, "build/bench/canvas-reference");
  const alias = Object.fromEntries(
    ["react", "react-dom", "@xyflow/react"].map((name) => [name, join(web, "node_modules", name)]),
  );
  await build({
    configFile: false,
    logLevel: "warn",
    root: web,
    resolve: { alias: [{ find: /^react\/jsx-runtime$/, replacement: join(web, "node_modules/react/jsx-runtime.js") }, ...Object.entries(alias).map(([find, replacement]) => ({ find, replacement }))] },
    define: { "process.env.NODE_ENV": '"production"' },
    esbuild: { jsx: "automatic" },
    build: {
      outDir: out,
      emptyOutDir: true,
      minify: true,
      lib: { entry: join(repo, "bench/canvas/reference.jsx"), formats: ["iife"], name: "CanvasReference", fileName: () => "reference.js" },
    },
  });
  const { readFileSync } = await import("node:fs");
  return readFileSync(join(out, "reference.js"), "utf8");
}

const project = (id, name, graph, lastModified) => ({ id, name, createdAt: 1, lastModified, ...graph });
const BIG = "bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb";
const EMPTY = "eeeeeeee-eeee-4eee-8eee-eeeeeeeeeeee";

/** Frame intervals recorded by requestAnimationFrame while `act` runs. */
async function framesDuring(session, act) {
  await session.execute(`
    window.__frames = []; window.__recording = true;
    let last = performance.now();
    const loop = (t) => { window.__frames.push(t - last); last = t; if (window.__recording) requestAnimationFrame(loop); };
    requestAnimationFrame((t) => { last = t; requestAnimationFrame(loop); });`);
  await act();
  return session.execute(`window.__recording = false; return window.__frames;`);
}

/** Presses at `from`, moves to `to` and back in 2 × `steps` moves over `durationMs`, releases. */
async function dragOutAndBack(session, from, to, { steps = 60, durationMs = 2000 } = {}) {
  const moves = [];
  const leg = (a, b) => {
    for (let i = 1; i <= steps; i++) {
      const x = Math.round(a.x + ((b.x - a.x) * i) / steps);
      const y = Math.round(a.y + ((b.y - a.y) * i) / steps);
      moves.push({ type: "pointerMove", origin: "viewport", x, y, duration: Math.round(durationMs / (2 * steps)) });
    }
  };
  leg(from, to);
  leg(to, from);
  await session.command("POST", "/actions", {
    actions: [{
      type: "pointer", id: "mouse", parameters: { pointerType: "mouse" },
      actions: [{ type: "pointerMove", origin: "viewport", x: from.x, y: from.y, duration: 0 }, { type: "pointerDown", button: 0 }, ...moves, { type: "pointerUp", button: 0 }],
    }],
  });
  await session.command("DELETE", "/actions");
}

/** Drags the first node's upper edge out and back for about two seconds. */
async function dragNode(session, id) {
  const box = await waitFor(() => session.execute(`
    const n = document.querySelector('.react-flow__node[data-id="${id}"]');
    if (!n || getComputedStyle(n).visibility === "hidden") return null;
    const r = n.getBoundingClientRect(); return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + 6) };`), { what: id });
  return framesDuring(session, () =>
    dragOutAndBack(session, box, { x: box.x + 360, y: box.y + 240 }).catch((error) => {
      throw new Error(`dragging ${id} from ${JSON.stringify(box)}: ${error.message}`);
    }),
  );
}

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

/** Until a whole second passes without a frame over 34 ms (two frames at 60 Hz). */
async function calmFrames(session) {
  await waitFor(async () => {
    const frames = await framesDuring(session, () => sleep(1000));
    return frames.length > 0 && Math.max(...frames) < 34;
  }, { what: "calm frames", timeout: 60000, interval: 0 });
}

/** The first click on a node of a just-opened workflow, then its first drag. */
async function firstTouch(page, id) {
  const session = page.session;
  await calmFrames(session);
  const box = await session.execute(`
    const r = document.querySelector('.react-flow__node[data-id="${id}"]').getBoundingClientRect();
    return { x: Math.round(r.left + r.width / 2), y: Math.round(r.top + 6) };`);
  const click = await framesDuring(session, async () => {
    await page.click(box);
    await sleep(3000);
  });
  await sleep(500);
  // When the longest frame ends (from sending the click, to the nearest frame) tells the click's own
  // frames from later work it starts, such as the save.
  const longest = click.indexOf(Math.max(...click));
  const endsAt = click.slice(0, longest + 1).reduce((sum, frame) => sum + frame, 0);
  return { longestClickFrame: click[longest], endsAt, drag: await dragNode(session, id) };
}

/**
 * Stores the project list (as stored) from a page that holds no project, so no pending write of
 * the canvas lands on top.
 */
async function storeProjectList(session, stored) {
  await session.navigate(`${appOrigin}/settings`);
  await session.execute(`localStorage.setItem("tessaloom-projects", arguments[0])`, stored);
}

/** The first touch in a newly started app holding the project list as `saved` (as stored). */
async function firstTouchInNewApp(saved, id) {
  const app = await launchApp();
  try {
    await storeProjectList(app.session, saved);
    await openFromDashboard(app.page, "Bench 500", true);
    return await firstTouch(app.page, id);
  } finally {
    await app.kill();
    app.cleanup();
  }
}

const addTouch = (cold, touch) => {
  cold.click.push(touch.longestClickFrame);
  cold.clickEndsAt.push(touch.endsAt);
  cold.drag.push(...touch.drag);
};

async function openFromDashboard(page, name, withNodes) {
  const session = page.session;
  await session.navigate(`${appOrigin}/`);
  await waitFor(() => session.execute(`return !!document.querySelector('[aria-label="Open ${name}"]')`), { what: `card ${name}` });
  await session.execute(`
    window.__open = null;
    document.addEventListener("pointerdown", () => {
      const t0 = performance.now();
      const check = () => {
        const node = document.querySelector(".react-flow__node");
        const ready = document.querySelector(".react-flow__viewport") &&
          (!${withNodes} || (node && getComputedStyle(node).visibility !== "hidden"));
        // A timer set from the frame callback that finds the canvas ready runs once that frame
        // is painted (a second frame callback would count the next frame too).
        if (ready) setTimeout(() => (window.__open = performance.now() - t0));
        else requestAnimationFrame(check);
      };
      requestAnimationFrame(check);
    }, { capture: true, once: true });`);
  await page.click({ label: `Open ${name}` });
  const painted = await waitFor(() => session.execute(`return window.__open`), { what: `${name} painted`, timeout: 60000 });
  // Large graphs reach the canvas in batches: measure the rest once all of it is there.
  await waitFor(() => session.execute(`return [...document.querySelectorAll(".canvas-minimap-nodes")].reduce((n, p) => n + p.getAttribute("d").split("M").length - 1, 0) === arguments[0]`, withNodes ? 500 : 0), { what: `${name} complete`, timeout: 120000 });
  await new Promise((r) => setTimeout(r, 1000));
  return painted;
}

/** Debounced saves after wheel steps on the pane; returns their durations. */
async function saves(page, count) {
  const session = page.session;
  await session.execute(`performance.clearMeasures("tessaloom:project-save")`);
  for (let i = 0; i < count; i++) {
    // A point of the pane between the first two nodes of the grid.
    // Back and forth, so that runs after runs leave the view where it was.
    await page.wheel({ x: 470, y: 300 }, { deltaY: i % 2 ? -10 : 10 });
    await new Promise((r) => setTimeout(r, 1500));
  }
  return session.execute(`return performance.getEntriesByName("tessaloom:project-save").map((e) => e.duration)`);
}

async function main() {
  const reference = await buildReference();
  const graph = benchGraph();
  const app = await launchApp();
  const s = app.session;
  let measured;
  let saved;
  try {
    const emptyProject = project(EMPTY, "Bench empty", { nodes: [], edges: [], viewport: { x: 0, y: 0, zoom: 1 } }, 1);
    const seed = (projects) => storeProjectList(s, JSON.stringify({ state: { projects, activeProjectId: null }, version: 1 }));
    const open = { big: [], empty: [] };
    const save = { big: [], empty: [] };
    const frames = { canvas: [], reference: [] };
    const cold = { click: [], clickEndsAt: [], drag: [] };
    let savesDuringDrag = 0;

    // The empty project alone, so its saves write an otherwise empty list.
    await seed([emptyProject]);
    await openFromDashboard(app.page, "Bench empty", false);
    for (let run = 0; run < runs; run++) {
      open.empty.push(await openFromDashboard(app.page, "Bench empty", false));
      save.empty.push(...(await saves(app.page, 3)));
    }

    await seed([project(BIG, "Bench 500", graph, 2), emptyProject]);
    // Seeded without the sizes and handle places the app saves with each node: the first open
    // measures every node, and one save keeps them, as a workflow the app saved holds them.
    const firstOpen = await openFromDashboard(app.page, "Bench 500", true);
    await saves(app.page, 1);
    for (let run = 0; run < runs; run++) {
      open.big.push(await openFromDashboard(app.page, "Bench 500", true));
      // The node every other drag here moves: a drag's frames depend on which node it moves
      // (its edges and what it passes over repaint), not on whether it is the first.
      addTouch(cold, await firstTouch(app.page, graph.nodes[0].id));
      save.big.push(...(await saves(app.page, 3)));
      await new Promise((r) => setTimeout(r, 1000));
      await s.execute(`performance.clearMeasures("tessaloom:project-save")`);
      frames.canvas.push(...(await dragNode(s, graph.nodes[0].id)));
      savesDuringDrag += await s.execute(`return performance.getEntriesByName("tessaloom:project-save").length`);
      // Nothing selected when the workflow opens next, so its first click selects again.
      await app.page.click({ x: 470, y: 300 });
      await new Promise((r) => setTimeout(r, 1000));

      await s.navigate(`${appOrigin}/settings`);
      await s.execute(`${reference}; CanvasReference.mount(arguments[0]); return true;`, { ...graph, nodes: graph.nodes.map(({ id, position }) => ({ id, position })) });
      frames.reference.push(...(await dragNode(s, graph.nodes[0].id)));
    }
    for (let i = 0; i < extraOpens; i++) {
      open.empty.push(await openFromDashboard(app.page, "Bench empty", false));
      open.big.push(await openFromDashboard(app.page, "Bench 500", true));
    }
    measured = { open, firstOpen, save, frames, cold, savesDuringDrag };
    saved = await s.execute(`return localStorage.getItem("tessaloom-projects")`);
  } finally {
    await app.kill();
    app.cleanup();
  }
  const newApp = { click: [], clickEndsAt: [], drag: [] };
  for (let run = 0; run < runs; run++) addTouch(newApp, await firstTouchInNewApp(saved, graph.nodes[0].id));
  report(graph, { ...measured, newApp });
}

function report(graph, { open, firstOpen, save, frames, cold, savesDuringDrag, newApp }) {
  const row = (label, a, b) => console.log(`${label}: ${ms(a)} vs ${ms(b)} (${ratio(a, b)})`);
  console.log(`canvas drag, ${graph.nodes.length} nodes and ${graph.edges.length} edges, ${frames.canvas.length} and ${frames.reference.length} frames (canvas vs bare library; goal at most 1.5x):`);
  row("  frame time median", median(frames.canvas), median(frames.reference));
  row("  frame time p95", percentile(frames.canvas, 0.95), percentile(frames.reference, 0.95));
  console.log("first touch of the just-opened 500-node workflow on a freshly loaded page (goals: no click frame over 50 ms; first drag within 1.5x the bare library):");
  for (const [where, touch] of [["in a newly started app", newApp], ["on a page reloaded in the long-lived app", cold]]) {
    console.log(`  ${where}:`);
    console.log(`    first click's longest frame: ${touch.click.map((frame, i) => `${ms(frame)} (ending ${Math.round(touch.clickEndsAt[i])} ms after the click was sent)`).join(", ")}`);
    row("    first drag frame median", median(touch.drag), median(frames.reference));
    row("    first drag frame p95", percentile(touch.drag, 0.95), percentile(frames.reference, 0.95));
    row("    first drag vs warmed drag, p95", percentile(touch.drag, 0.95), percentile(frames.canvas, 0.95));
  }
  console.log("open from the dashboard to the first painted canvas (500 nodes vs empty project; goal at most 1.2x):");
  row(`  median of ${open.big.length} and ${open.empty.length} opens`, median(open.big), median(open.empty));
  row("  first open, before the app saved the nodes' sizes", firstOpen, median(open.empty));
  console.log("one debounced save, serialising and writing the project list (500 nodes vs empty; goal under 10 ms):");
  row("  median", median(save.big), median(save.empty));
  console.log(`saves while a drag was in progress: ${savesDuringDrag}`);
  writeFileSync(join(repo, "build/bench/canvas.json"), JSON.stringify({ open, firstOpen, save, frames, cold, newApp, savesDuringDrag }));
}

await main();
