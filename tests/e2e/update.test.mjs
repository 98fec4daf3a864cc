// The update road through the real window: an installed copy of the app finds a signed update
// on a loopback feed, shows it with its notes, downloads it with progress, replaces itself and
// restarts from its installed path into the new version, with the open project, its nodes and its
// wire as they were.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { chmodSync, copyFileSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, readlinkSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { after, before, test } from "node:test";
import { launchApp, makeHome, removeHome, repo } from "./lib/app.mjs";
import { Keys, waitFor } from "./lib/page.mjs";

const NOTES = "Faster canvas\n\nNew nodes\nFixes\nMore";

const work = mkdtempSync(join(tmpdir(), "tessaloom-update-e2e-"));
const installed = join(work, "app", "tessaloom");
const nextVersion = join(repo, "build/tessaloom_next_version");
let server;
let releaseGate; // resolves to let the rest of the package through
let gateOpened;
const apps = [];
const strays = new Set();

/** Processes running the installed program (by the file it was started from). */
function installedProcesses() {
  const found = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const exe = readlinkSync(`/proc/${pid}/exe`);
      if (exe === installed || exe === `${installed} (deleted)`) found.push({ pid: Number(pid), exe });
    } catch {
      // gone, or not ours to read
    }
  }
  return found;
}

async function serveRelease(dir, port) {
  const feed = readFileSync(join(dir, "latest.json"));
  const packageName = basename(JSON.parse(feed).platforms["linux-x86_64"].url);
  const packageBytes = readFileSync(join(dir, packageName));
  server.on("request", async (request, response) => {
    if (request.url === "/releases/latest.json") {
      response.writeHead(200, { "content-type": "application/json" });
      return response.end(feed);
    }
    if (request.url === `/releases/${packageName}`) {
      response.writeHead(200, { "content-type": "application/gzip", "content-length": packageBytes.length });
      // A third now, the rest once the test has seen the bar part-way.
      const third = Math.floor(packageBytes.length / 3);
      response.write(packageBytes.subarray(0, third));
      await gateOpened;
      return response.end(packageBytes.subarray(third));
    }
    response.writeHead(404).end();
  });
  return port;
}

before(async () => {
  mkdirSync(join(work, "app"));
  copyFileSync(join(repo, "build/tessaloom"), installed);
  chmodSync(installed, 0o755);
  execFileSync("minisign", ["-G", "-W", "-p", join(work, "key.pub"), "-s", join(work, "key.sec")], { stdio: "ignore" });
  gateOpened = new Promise((resolve) => (releaseGate = resolve));
  server = createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const port = server.address().port;
  execFileSync(
    join(repo, "tools/release/make-update"),
    ["--program", nextVersion, "--version", "0.2.0", "--secret-key", join(work, "key.sec"),
     "--public-key", join(work, "key.pub"),
     "--base-url", `http://127.0.0.1:${port}/releases`, "--out", join(work, "release"), "--notes", NOTES],
    { stdio: "ignore" },
  );
  await serveRelease(join(work, "release"), port);
});

after(async () => {
  releaseGate?.();
  for (const app of apps) await app.kill().catch(() => {});
  for (const pid of strays) {
    try {
      process.kill(pid, "SIGKILL");
    } catch {
      // already ended
    }
  }
  server?.closeAllConnections?.();
  server?.close();
  removeHome(work);
});

const dialog = { role: "dialog", name: /^Update available/ };
const updateButton = { role: "button", name: /^(Update now|Updating…)$/, within: dialog };

/** The open canvas: node kinds with their ids, and wires, as drawn. */
const shownCanvas = (page) =>
  page.execute(`return {
    nodes: [...document.querySelectorAll(".react-flow__node")].map((n) => n.dataset.id + " " + [...n.classList].find((c) => /^react-flow__node-[A-Z]/.test(c))).sort(),
    edges: [...document.querySelectorAll(".react-flow__edge")].map((e) => e.dataset.id ?? e.getAttribute("data-testid")).sort(),
  }`);

/** What the update dialog shows. */
async function dialogState(page) {
  return {
    title: await page.text({ role: "heading", level: 2, within: dialog }),
    notes: await page.texts({ role: "listitem", within: dialog }),
    text: await page.text(dialog),
    percent: (await page.exists({ role: "progressbar", within: dialog }))
      ? Number(await page.attribute({ role: "progressbar", within: dialog }, "aria-valuenow"))
      : null,
    button: { text: await page.text(updateButton), disabled: await page.property(updateButton, "disabled") },
  };
}

test("finds, shows, downloads and installs an update, then restarts into the new version", async () => {
  const home = makeHome();
  const env = {
    TESSALOOM_UPDATE_ENDPOINT: `http://127.0.0.1:${server.address().port}/releases/latest.json`,
    TESSALOOM_UPDATE_PUBLIC_KEY: readFileSync(join(work, "key.pub")).toString("base64"),
  };
  const app = await launchApp({ home, env, program: installed });
  apps.push(app);
  const { session, page } = app;
  assert.equal(await session.evaluate(`return window.__TESSALOOM_IPC__.invoke("plugin:app|version", {})`), "0.1.3");

  // The canvas pill appears once the start-up check has found the update.
  await page.click({ role: "button", name: "New" });
  await page.type({ role: "textbox", name: "Workflow name" }, `Release day${Keys.Enter}`);
  await page.waitForPath("/canvas");
  // Work in progress: a Text node from the palette wired into an Image node made by its key.
  await page.click({ role: "button", name: "Add Node" });
  await page.type({ role: "textbox", name: "Search nodes" }, "text");
  await page.click({ role: "button", name: /^Text\b/, within: { role: "region", name: "Add Node" } });
  await page.find({ css: ".react-flow__node-TextNode" });
  await page.settled({ css: ".react-flow__node-TextNode" });
  const text = await page.rect({ css: ".react-flow__node-TextNode" });
  await page.drag({ at: { css: ".react-flow__node-TextNode" }, x: -text.width / 2 + 40, y: -text.height / 2 + 12 }, { x: 120, y: 220 });
  await page.click({ x: 700, y: 120 });
  await page.press("i");
  await page.drag({ css: ".react-flow__node-TextNode .react-flow__handle.source" },
    { css: '.react-flow__node-ImageNode .react-flow__handle.target[data-handleid="port:prompt"]' });
  const beforeUpdate = await waitFor(async () => {
    const shown = await shownCanvas(page);
    return shown.nodes.length === 2 && shown.edges.length === 1 && shown;
  }, { what: "the two nodes and their wire" });
  await page.find({ text: "Saved" });
  await page.click({ role: "button", name: "Update available" });
  await page.find(dialog);
  const offered = await dialogState(page);
  assert.equal(offered.title, "Update available · v0.2.0");
  assert.deepEqual(offered.notes, ["Faster canvas", "New nodes", "Fixes"]);
  assert.deepEqual(offered.button, { text: "Update now", disabled: false });

  const [running] = installedProcesses();
  assert.ok(running, "the installed copy runs");

  await page.click(updateButton);
  const partway = await waitFor(
    async () => {
      const state = await dialogState(page);
      return state?.percent > 0 && state.percent < 100 && state;
    },
    { what: "download progress" },
  );
  assert.match(partway.text, /Downloading update…/);
  assert.deepEqual(partway.button, { text: "Updating…", disabled: true });

  // The rest of the package: verified, installed over the program, then the restart.
  releaseGate();
  const restarted = await waitFor(
    () => {
      const now = installedProcesses();
      for (const p of now) if (p.pid !== running.pid) strays.add(p.pid);
      return !now.some((p) => p.pid === running.pid) && now.find((p) => p.pid !== running.pid);
    },
    { timeout: 60000, what: "the restart" },
  );
  assert.equal(restarted.exe, installed, "the new process runs the installed file, not the replaced one");
  assert.deepEqual(readFileSync(installed), readFileSync(nextVersion));
  assert.deepEqual(readdirSync(join(work, "app")), ["tessaloom"], "no staging left behind");

  // End the restarted copy (it has no driver), then open the installed program again under one.
  process.kill(restarted.pid, "SIGTERM");
  await waitFor(() => !installedProcesses().some((p) => p.pid === restarted.pid), { what: "the restarted copy to end" });
  strays.delete(restarted.pid);
  await app.kill().catch(() => {});
  apps.pop();

  const updated = await launchApp({ home, env, program: installed });
  apps.push(updated);
  assert.equal(await updated.session.evaluate(`return window.__TESSALOOM_IPC__.invoke("plugin:app|version", {})`), "0.2.0");
  const announcement = await updated.page.find({ role: "listitem", within: { role: "region", name: "Notifications (F8)" } });
  assert.match(await updated.page.text(announcement), /Updated to v0\.2\.0 See what's new in this release\. View changelog/);
  // The project is still there, as it was.
  await updated.page.click({ role: "button", name: "Open Release day" });
  await updated.page.waitForPath("/canvas");
  const after = await waitFor(async () => {
    const shown = await shownCanvas(updated.page);
    return shown.nodes.length === 2 && shown.edges.length === 1 && shown;
  }, { what: "the project after the update" });
  assert.deepEqual(after, beforeUpdate);
  // Nothing newer than itself is offered any more.
  assert.equal(await updated.session.evaluate(`return window.__TESSALOOM_IPC__.invoke("plugin:updater|check", {})`), null);
});
