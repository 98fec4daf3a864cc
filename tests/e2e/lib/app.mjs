// Starts the real executable under WebKitWebDriver with HOME and the XDG folders in a
// temporary folder, and hands the tests a WebDriver session on its window.

import { spawn } from "node:child_process";
import { mkdtempSync, mkdirSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import { Page } from "./page.mjs";
import { newSession, waitFor } from "./webdriver.mjs";

export const repo = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
export const executable = process.env.TESSALOOM_EXECUTABLE ?? join(repo, "build/tessaloom");
export const appOrigin = "tessaloom://localhost";

function freePort() {
  return new Promise((resolvePort, reject) => {
    const server = createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolvePort(port));
    });
  });
}

/** A fresh home with the folders the app writes to. */
export function makeHome() {
  const home = mkdtempSync(join(tmpdir(), "tessaloom-e2e-"));
  for (const dir of ["config", "data", "cache", "Documents"]) mkdirSync(join(home, dir));
  return home;
}

export function appEnvironment(home, extra = {}) {
  return {
    ...process.env,
    HOME: home,
    XDG_CONFIG_HOME: join(home, "config"),
    XDG_DATA_HOME: join(home, "data"),
    XDG_CACHE_HOME: join(home, "cache"),
    NO_AT_BRIDGE: "1",
    // Nothing leaves the machine: every service the app knows points at a closed loopback port.
    TESSALOOM_UPDATE_ENDPOINT: "http://127.0.0.1:9/releases/latest.json",
    TESSALOOM_REPLICATE_API_BASE: "http://127.0.0.1:9/v1",
    TESSALOOM_FAL_ORIGIN: "http://127.0.0.1:9",
    TESSALOOM_WEBSITE_BASE: "http://127.0.0.1:9",
    ...extra,
  };
}

/**
 * Launches the app (`program`: another copy of the executable, such as an installed one);
 * resolves once the page has its bridge. `app.page` drives the window (./page.mjs);
 * `app.session` is the bare WebDriver session; `app.stderr()` is everything the app and the
 * driver wrote to standard error so far.
 */
export async function launchApp({ home = makeHome(), env = {}, program = executable } = {}) {
  const port = await freePort();
  let stderr = "";
  const driver = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
    env: appEnvironment(home, env),
    stdio: ["ignore", "ignore", "pipe"],
  });
  driver.stderr.on("data", (chunk) => (stderr += chunk));
  const base = `http://127.0.0.1:${port}`;
  await waitFor(() => fetch(`${base}/status`).then((r) => r.ok), { what: "WebKitWebDriver" });
  const session = await newSession(base, {
    "webkitgtk:browserOptions": { binary: program, args: ["--automation"] },
  });
  await waitFor(() => session.execute("return document.readyState === 'complete' && !!window.__TESSALOOM_IPC__"), {
    what: "the page",
  });
  const app = {
    home,
    session,
    page: new Page(session),
    /** The process of WebKitWebDriver; the app runs as its child. */
    driverPid: driver.pid,
    stderr: () => stderr,
    /** Closes the window the way a user does and waits for the app to end. */
    async close() {
      const programs = childrenOf(driver.pid);
      await session.closeWindow().catch(() => {});
      await session.delete();
      await stop(driver);
      // A program still running after a close would hold the test's pipes open for ever.
      await endAll(programs, 10000);
    },
    async kill() {
      const programs = childrenOf(driver.pid);
      // The driver drops the session by itself when the page's process dies.
      await session.delete().catch(() => {});
      await stop(driver);
      await endAll(programs, 0);
    },
    cleanup() {
      removeHome(home);
    },
  };
  return app;
}

/** Removes an app's home; the web view's helper processes can still be writing their shader cache for a moment. */
export function removeHome(home) {
  rmSync(home, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
}

/** Processes whose parent is `pid` (the programs a driver started). */
function childrenOf(pid) {
  const found = [];
  for (const name of readdirSync("/proc").filter((entry) => /^\d+$/.test(entry))) {
    try {
      const stat = readFileSync(`/proc/${name}/stat`, "utf8");
      if (Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) === pid) found.push(Number(name));
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

/** Waits up to `graceMs` for the processes to end on their own, then kills what is left. */
async function endAll(pids, graceMs) {
  const alive = (pid) => {
    try {
      process.kill(pid, 0);
      return true;
    } catch {
      return false;
    }
  };
  const end = Date.now() + graceMs;
  while (Date.now() < end && pids.some(alive)) await new Promise((r) => setTimeout(r, 100));
  for (const pid of pids.filter(alive)) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // ended meanwhile
    }
  }
}

function stop(child) {
  return new Promise((resolveStop) => {
    if (child.exitCode !== null) return resolveStop();
    child.once("exit", () => resolveStop());
    child.kill("SIGTERM");
    setTimeout(() => child.kill("SIGKILL"), 5000).unref();
  });
}

/** Runs the executable directly (no driver) and collects its exit code and standard error. */
export function runDirect({ home = makeHome(), env = {}, args = [], timeout = 20000 } = {}) {
  return new Promise((resolveRun) => {
    const child = spawn(executable, args, { env: { ...appEnvironment(home), ...env }, stdio: ["ignore", "ignore", "pipe"] });
    let stderr = "";
    child.stderr.on("data", (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill("SIGKILL"), timeout);
    child.on("exit", (code, signal) => {
      clearTimeout(timer);
      removeHome(home);
      resolveRun({ code, signal, stderr });
    });
  });
}
