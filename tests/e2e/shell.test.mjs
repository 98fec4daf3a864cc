// The shell through the real window: the page on its own origin, the IPC bridge and its checks.

import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { chmodSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";
import { appOrigin, launchApp, makeHome } from "./lib/app.mjs";
import { waitFor } from "./lib/page.mjs";

const run = promisify(execFile);

/** Ids of the visible X windows titled exactly `title`. */
async function windowsTitled(title) {
  const found = await run("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]).catch(() => ({ stdout: "" }));
  return new Set(found.stdout.split("\n").filter(Boolean));
}

/** A home whose default browser only writes the URLs it is asked to open into a file. */
function homeWithRecordingBrowser() {
  const home = makeHome();
  const opened = join(home, "opened.txt");
  const browser = join(home, "browser.sh");
  writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
  chmodSync(browser, 0o755);
  mkdirSync(join(home, "data/applications"), { recursive: true });
  writeFileSync(join(home, "data/applications/recording-browser.desktop"),
    `[Desktop Entry]\nType=Application\nName=Recording browser\nExec=${browser} %u\n` +
    `MimeType=x-scheme-handler/http;x-scheme-handler/https;\n`);
  writeFileSync(join(home, "config/mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/https=recording-browser.desktop\n" +
    "x-scheme-handler/http=recording-browser.desktop\n");
  return { home, opened: () => { try { return readFileSync(opened, "utf8"); } catch { return ""; } } };
}

describe("the shell", () => {
  let app;
  const browser = homeWithRecordingBrowser();
  before(async () => {
    app = await launchApp({ home: browser.home });
  });
  after(async () => {
    await app?.kill();
    app?.cleanup();
  });

  test("loads the page from the app origin with a frozen bridge", async () => {
    const page = await app.session.execute(`return {
      href: location.href,
      root: !!document.getElementById("root"),
      frozen: Object.isFrozen(window.__TESSALOOM_IPC__),
      settings: window.__TESSALOOM_IPC__.settings,
      secure: window.isSecureContext,
    }`);
    assert.equal(page.href, `${appOrigin}/`);
    assert.ok(page.root);
    assert.ok(page.frozen);
    assert.equal(typeof page.settings.replicateApiBase, "string");
    assert.equal(typeof page.settings.updateEndpoint, "string");
    assert.ok(page.secure, "the app origin is a secure context");
    const rect = await app.session.windowRect();
    assert.deepEqual([rect.width, rect.height], [1280, 800]);
  });

  test("answers deep routes with the page itself", async () => {
    await app.session.navigate(`${appOrigin}/settings`);
    const page = await waitFor(() =>
      app.session.execute(`return document.readyState === "complete" && window.__TESSALOOM_IPC__ &&
        { path: location.pathname, root: !!document.getElementById("root") }`));
    assert.deepEqual(page, { path: "/settings", root: true });
    await app.session.navigate(`${appOrigin}/`);
  });

  test("serves the page's files by exact key, with their types, and falls back to the page", async () => {
    const answers = await app.session.evaluate(`
      const get = async (path) => {
        const response = await fetch(path);
        const text = await response.text();
        return { status: response.status, type: response.headers.get("content-type"), html: text.includes('id="root"') };
      };
      const script = document.querySelector("script[type=module]").getAttribute("src");
      return {
        icon: await get("/models-icons/openai.svg"),
        encodedSlash: await get("/models-icons%2Fopenai.svg"),
        script: await get(script + "/"),
        missingIcon: await get("/models-icons/nobody.svg"),
      };`);
    assert.deepEqual(answers.icon, { status: 200, type: "image/svg+xml", html: false });
    assert.deepEqual(answers.encodedSlash, answers.icon);
    assert.deepEqual(answers.script, { status: 200, type: "text/javascript", html: false });
    assert.deepEqual(answers.missingIcon, { status: 200, type: "text/html", html: true });
  });

  test("never leaves the app origin", async () => {
    await app.session.execute(`location.href = "http://127.0.0.1:9/elsewhere"`);
    await new Promise((r) => setTimeout(r, 500));
    assert.ok((await app.session.url()).startsWith(`${appOrigin}/`));
    const opened = await app.session.execute(`return window.open("${appOrigin}/other") === null`);
    assert.ok(opened, "new windows are refused");
  });

  test("answers get_media_server_port with the port the media server printed", async () => {
    const printed = Number(/\[media-server\] listening on http:\/\/127\.0\.0\.1:(\d+)/.exec(app.stderr())?.[1]);
    const port = await app.session.evaluate(`return window.__TESSALOOM_IPC__.invoke("get_media_server_port")`);
    assert.equal(port, printed);
    const response = await fetch(`http://127.0.0.1:${port}/`);
    assert.ok(response.status > 0, "the media server answers on that port");
  });

  test("rejects with plain strings: unknown commands, back-end failures, refused plug-in calls", async () => {
    const failures = await app.session.evaluate(`
      const ipc = window.__TESSALOOM_IPC__;
      const failure = (promise) => promise.then(() => null, (e) => ({ type: typeof e, isError: e instanceof Error, text: e }));
      return {
        unknown: await failure(ipc.invoke("x")),
        backEnd: await failure(ipc.invoke("media_upload_finish", { req: { file_key: "../escape" } })),
        plugin: await failure(ipc.invoke("plugin:nobody|anything", {})),
      };`);
    assert.deepEqual(failures.unknown, { type: "string", isError: false, text: "Command x not found" });
    assert.deepEqual(failures.backEnd, { type: "string", isError: false, text: "Invalid file key" });
    assert.equal(failures.plugin.type, "string");
    assert.match(failures.plugin.text, /plugin:nobody\|anything/);
  });

  test("refuses calls without the launch key and calls from a frame", async () => {
    const result = await app.session.evaluate(`
      const post = (w, message) => w.webkit.messageHandlers.ipc.postMessage(message);
      const withoutKey = await post(window, { cmd: "get_media_server_port", args: "{}" });
      const wrongKey = await post(window, { key: "0".repeat(64), cmd: "get_media_server_port", args: "{}" });
      const frame = document.createElement("iframe");
      frame.src = "/frame";
      await new Promise((resolve) => { frame.onload = resolve; document.body.appendChild(frame); });
      const frameHasBridge = frame.contentWindow.__TESSALOOM_IPC__ !== undefined;
      const fromFrame = await post(frame.contentWindow, { cmd: "get_media_server_port", args: "{}" });
      frame.remove();
      return { withoutKey, wrongKey, frameHasBridge, fromFrame };`);
    assert.match(result.withoutKey, /^eIPC call refused/);
    assert.match(result.wrongKey, /^eIPC call refused/);
    assert.equal(result.frameHasBridge, false);
    assert.match(result.fromFrame, /^eIPC call refused/);
  });

  test("alert shows the dialog plug-in's dialog instead of the web view's own", async () => {
    const before = await windowsTitled("Tessaloom");
    await app.session.execute(`window.alert("hello from the page")`);
    const dialog = await waitFor(async () => {
      const now = [...(await windowsTitled("Tessaloom"))].filter((id) => !before.has(id));
      return now[0];
    }, { what: "the message dialog" });
    assert.equal(await app.session.alertText(), null, "no web view alert is open");
    await run("xdotool", ["windowfocus", "--sync", dialog]);
    await run("xdotool", ["key", "--clearmodifiers", "Return"]);
    await waitFor(async () => !(await windowsTitled("Tessaloom")).has(dialog), { what: "the dialog to close" });
  });

  test("links that would open a new window go to the system browser; file links do not", async () => {
    const { page } = app;
    const start = await app.session.url();
    await page.execute(`
      for (const [name, href, target] of [["web", "https://example.test/page", "_blank"],
                                          ["file", "file:///etc/hostname", "_blank"],
                                          ["same", "http://example.test/same", ""]]) {
        const link = document.createElement("a");
        link.href = href; link.target = target; link.textContent = name; link.dataset.probe = "";
        link.style.cssText = "position: fixed; top: 0; left: 0; z-index: 1000; padding: 4px; background: white";
        link.style.left = ({ web: 0, file: 100, same: 200 })[name] + "px";
        document.body.appendChild(link);
      }`);
    await page.click({ role: "link", name: "web" });
    await page.click({ role: "link", name: "file" });
    await page.click({ role: "link", name: "same" }, { modifiers: ["Control"] });
    await waitFor(() => browser.opened().split("\n").filter(Boolean).length >= 2, { what: "the browser" });
    await new Promise((r) => setTimeout(r, 300));
    assert.deepEqual(browser.opened().split("\n").filter(Boolean).sort(),
      ["http://example.test/same", "https://example.test/page"]);
    assert.equal(await app.session.url(), start, "the window stayed on the page");
    await page.execute(`for (const link of document.querySelectorAll("[data-probe]")) link.remove();`);
  });
});

describe("local storage", () => {
  test("survives a restart", async () => {
    const first = await launchApp();
    await first.session.execute(`localStorage.setItem("kept", "across launches")`);
    await first.close();
    const second = await launchApp({ home: first.home });
    try {
      assert.equal(await second.session.execute(`return localStorage.getItem("kept")`), "across launches");
    } finally {
      await second.kill();
      second.cleanup();
    }
  });
});
