// The window recovers from the death of its web process, and starts without its database.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, describe, test } from "node:test";
import { launchApp, makeHome } from "./lib/app.mjs";
import { waitFor } from "./lib/webdriver.mjs";

function childrenOf(pid) {
  try {
    return execFileSync("pgrep", ["-P", String(pid)], { encoding: "utf8" }).split("\n").filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

function commandName(pid) {
  try {
    return readFileSync(`/proc/${pid}/comm`, "utf8").trim();
  } catch {
    return "";
  }
}

// The app is the driver's child; its web content process is the app's child.
function webProcessOf(app) {
  for (const appPid of childrenOf(app.driverPid)) {
    const web = childrenOf(appPid).find((pid) => commandName(pid).startsWith("WebKitWebProces"));
    if (web) return web;
  }
  return undefined;
}

const pageIsUp = (app) =>
  app.session
    .execute("return document.readyState === 'complete' && !!window.__TESSALOOM_IPC__ && !!document.querySelector('#root *')")
    .catch(() => false);

// The start-up probe reports each time the page has drawn its root in a fresh document.
const renders = (app) => (app.stderr().match(/^\[startup\] first render$/gm) ?? []).length;
const reloads = (app) => (app.stderr().match(/^\[shell\] loading the page again$/gm) ?? []).length;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

describe("a web process that dies", () => {
  let app;
  after(async () => {
    await app?.kill();
    app?.cleanup();
  });

  test("is replaced and the app page is drawn again; a crash loop stops reloading", async () => {
    // The driver ends its session when the page's process dies, so the page is watched through
    // the app's own start-up probe from here on.
    app = await launchApp({ env: { TESSALOOM_STARTUP_PROBE: "1" } });
    await waitFor(() => renders(app) === 1, { what: "the first render" });

    const first = webProcessOf(app);
    assert.ok(first, "the web process is found");
    process.kill(first, "SIGKILL");
    await waitFor(() => renders(app) === 2, { timeout: 30000, what: "the page drawn again" });
    assert.equal(reloads(app), 1);
    const second = webProcessOf(app);
    assert.ok(second && second !== first, "a new web process draws it");

    process.kill(second, "SIGKILL");
    await waitFor(() => renders(app) === 3, { timeout: 30000, what: "the page drawn a third time" });

    // The third end within the minute is not followed by a reload.
    process.kill(webProcessOf(app), "SIGKILL");
    await waitFor(() => /^\[shell\] not loading the page again: The page stopped unexpectedly three times/m.test(app.stderr()), {
      what: "the crash-loop message",
    });
    await sleep(3000);
    assert.equal(reloads(app), 2, "no third reload");
    assert.equal(renders(app), 3);
  });
});

describe("a database that cannot be opened", () => {
  let app;
  after(async () => {
    await app?.kill();
    app?.cleanup();
  });

  test("still opens the window, and every database call says what failed and where", async () => {
    const home = makeHome();
    // The application's config folder is a file: the database folder cannot be made.
    writeFileSync(join(home, "config/com.tessaloom.app"), "not a folder");
    app = await launchApp({ home });
    await waitFor(() => pageIsUp(app), { what: "the page" });
    const where = join(home, "config/com.tessaloom.app/tessaloom.db");
    const call = (cmd, args) =>
      app.session.evaluate(`
        return window.__TESSALOOM_IPC__.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)})
          .then((value) => ({ ok: true, value }), (error) => ({ ok: false, error }));`);
    const expected = { ok: false, error: `Couldn't create app config dir (database file: ${where})` };
    assert.deepEqual(await call("plugin:sql|select", { db: "sqlite:tessaloom.db", query: "SELECT 1", values: [] }), expected);
    assert.deepEqual(await call("plugin:sql|load", { db: "sqlite:tessaloom.db" }), expected);
  });
});
