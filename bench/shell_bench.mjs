// Start-up, IPC and footprint of the desktop shell, each next to its reference in the same run:
// - time from process start to the page's first render, against startup_reference (a bare
//   WebKitGTK window showing the same embedded page from a custom scheme);
// - round-trip of get_media_server_port through the bridge, as the page sees it;
// - executable size and resident memory at idle (UI process and its web processes).
// Run under a display (bench/startup.sh starts Xvfb).

import { spawn, execFileSync } from "node:child_process";
import { readFileSync, readdirSync, statSync, rmSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { appEnvironment, executable, launchApp, makeHome, repo } from "../tests/e2e/lib/app.mjs";

const reference = join(repo, "build/bench/startup_reference");
const runs = Number(process.env.STARTUP_RUNS ?? 9);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const percentile = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];

function descendants(pid) {
  const children = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const ppid = Number(/PPid:\s+(\d+)/.exec(readFileSync(`/proc/${entry}/status`, "utf8"))[1]);
      if (!children.has(ppid)) children.set(ppid, []);
      children.get(ppid).push(Number(entry));
    } catch {}
  }
  const all = [];
  const walk = (p) => {
    all.push(p);
    for (const c of children.get(p) ?? []) walk(c);
  };
  walk(pid);
  return all;
}

function rssKiB(pid) {
  let total = 0;
  for (const p of descendants(pid)) {
    try {
      total += Number(/VmRSS:\s+(\d+)/.exec(readFileSync(`/proc/${p}/status`, "utf8"))?.[1] ?? 0);
    } catch {}
  }
  return total;
}

/** Starts a program, resolves with the ms until it reports its first render. */
function startOnce(program, { idleMs = 0 } = {}) {
  const home = makeHome();
  return new Promise((resolve, reject) => {
    const started = performance.now();
    const child = spawn(program, [], {
      env: appEnvironment(home, { TESSALOOM_STARTUP_PROBE: "1" }),
      stdio: ["ignore", "ignore", "pipe"],
    });
    let stderr = "";
    let result;
    const timer = setTimeout(() => child.kill("SIGKILL"), 30000);
    child.stderr.on("data", async (chunk) => {
      stderr += chunk;
      if (result || !stderr.includes("[startup] first render")) return;
      result = { ms: performance.now() - started };
      if (idleMs) {
        await new Promise((r) => setTimeout(r, idleMs));
        result.rss = rssKiB(child.pid);
      }
      for (const p of descendants(child.pid).reverse()) try { process.kill(p, "SIGTERM"); } catch {}
    });
    child.on("exit", () => {
      clearTimeout(timer);
      rmSync(home, { recursive: true, force: true });
      result ? resolve(result) : reject(new Error(`${program} never rendered:\n${stderr}`));
    });
  });
}

async function startup() {
  await startOnce(executable);
  await startOnce(reference);
  const app = [], ref = [];
  for (let i = 0; i < runs; i++) {
    app.push((await startOnce(executable)).ms);
    ref.push((await startOnce(reference)).ms);
  }
  const a = median(app), r = median(ref);
  console.log(`start-up to first render (median of ${runs}): tessaloom ${a.toFixed(0)} ms, ` +
    `reference ${r.toFixed(0)} ms, ratio ${(a / r).toFixed(2)} (goal <= 1.30)`);
}

async function ipcRoundTrip() {
  const app = await launchApp();
  try {
    // The page's clock ticks in whole milliseconds, so calls are timed in batches of 50.
    const batches = await app.session.evaluate(`
      const ipc = window.__TESSALOOM_IPC__;
      for (let i = 0; i < 200; i++) await ipc.invoke("get_media_server_port");
      const batches = [];
      for (let b = 0; b < 60; b++) {
        const t = performance.now();
        for (let i = 0; i < 50; i++) await ipc.invoke("get_media_server_port");
        batches.push((performance.now() - t) / 50);
      }
      return batches;`);
    const m = median(batches), p95 = percentile(batches, 0.95);
    console.log(`get_media_server_port round-trip through the bridge (60 batches of 50 calls): ` +
      `median ${m.toFixed(3)} ms per call, p95 of batches ${p95.toFixed(3)} ms (goal: median < 1 ms)`);
  } finally {
    await app.kill();
    app.cleanup();
  }
}

function strippedSize(file) {
  const dir = mkdtempSync(join(tmpdir(), "tessaloom-size-"));
  try {
    execFileSync("strip", ["-o", join(dir, "x"), file]);
    return statSync(join(dir, "x")).size;
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function footprint() {
  const mib = (bytes) => (bytes / 1048576).toFixed(1);
  const a = strippedSize(executable), r = strippedSize(reference);
  console.log(`executable size (stripped): tessaloom ${mib(a)} MiB, reference ${mib(r)} MiB, ratio ${(a / r).toFixed(2)}; ` +
    `as built ${mib(statSync(executable).size)} MiB with debug info`);
  const app = await startOnce(executable, { idleMs: 3000 });
  const ref = await startOnce(reference, { idleMs: 3000 });
  console.log(`resident memory at idle (with web processes): tessaloom ${(app.rss / 1024).toFixed(0)} MiB, ` +
    `reference ${(ref.rss / 1024).toFixed(0)} MiB, ratio ${(app.rss / ref.rss).toFixed(2)}`);
}

await startup();
await ipcRoundTrip();
await footprint();
