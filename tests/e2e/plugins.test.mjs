// The shell's plug-ins and the local-file protocol through the real window.

import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { chmodSync, existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { promisify } from "node:util";
import { launchApp, makeHome } from "./lib/app.mjs";
import { waitFor } from "./lib/page.mjs";

const run = promisify(execFile);

// A 2 x 1 PNG: one red and one blue pixel.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAIAAAABCAIAAAB7QOjdAAAAEElEQVR4nGP4z8DAwMDAAAAP/gH/zG2+TQAAAABJRU5ErkJggg==",
  "base64",
);

describe("the shell's plug-ins", () => {
  let app;
  let documents;
  let opened;
  before(async () => {
    // A stand-in for the system browser: the desktop's default handler for web links writes
    // each URL it is given to a file.
    const home = makeHome();
    opened = join(home, "opened-urls.txt");
    const browser = join(home, "fake-browser");
    writeFileSync(browser, `#!/bin/sh\nprintf '%s\\n' "$1" >> '${opened}'\n`);
    chmodSync(browser, 0o755);
    mkdirSync(join(home, "data/applications"), { recursive: true });
    writeFileSync(
      join(home, "data/applications/fake-browser.desktop"),
      `[Desktop Entry]\nType=Application\nName=Fake browser\nExec=${browser} %u\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n`,
    );
    writeFileSync(
      join(home, "config/mimeapps.list"),
      "[Default Applications]\nx-scheme-handler/http=fake-browser.desktop\nx-scheme-handler/https=fake-browser.desktop\n",
    );
    app = await launchApp({ home });
    documents = join(app.home, "Documents");
  });
  after(async () => {
    await app?.kill();
    app?.cleanup();
  });

  const invoke = (cmd, args = {}) =>
    app.session.evaluate(`
      return window.__TESSALOOM_IPC__.invoke(${JSON.stringify(cmd)}, ${JSON.stringify(args)})
        .then((value) => ({ ok: true, value: value instanceof Uint8Array ? { bytes: Array.from(value) } : value }),
              (error) => ({ ok: false, error }));`);

  test("app|version answers the application's version", async () => {
    assert.deepEqual(await invoke("plugin:app|version"), { ok: true, value: "0.1.3" });
    assert.deepEqual(await invoke("plugin:app|name"), { ok: true, value: "Tessaloom" });
  });

  test("a command name or file path holding a NUL is refused, not cut short", async () => {
    assert.deepEqual(await invoke("plugin:app|version\0junk"), {
      ok: false,
      error: "Command plugin:app|version\\0junk not found",
    });
    assert.deepEqual(await invoke("plugin:process|exit\0x"), {
      ok: false,
      error: "Command plugin:process|exit\\0x not found",
    });
    const cut = await invoke("plugin:fs|read_file", { path: join(app.home, "Documents", "a.txt") + "\0.png" });
    assert.deepEqual(cut, { ok: false, error: "path must not hold a NUL character" });
    assert.deepEqual(await invoke("plugin:app|version"), { ok: true, value: "0.1.3" }, "the app is still running");
  });

  test("sql round-trips a row with a millisecond timestamp in the preloaded database", async () => {
    assert.ok(existsSync(join(app.home, "config/com.tessaloom.app/tessaloom.db")), "preloaded at start");
    const db = "sqlite:tessaloom.db";
    assert.deepEqual(await invoke("plugin:sql|load", { db }), { ok: true, value: db });
    const created = await invoke("plugin:sql|execute", {
      db,
      query: "CREATE TABLE IF NOT EXISTS voice_profiles (id TEXT PRIMARY KEY, name TEXT NOT NULL, voice_id TEXT NOT NULL, preview_url TEXT, created_at INTEGER NOT NULL)",
      values: [],
    });
    assert.equal(created.ok, true, created.error);
    const createdAt = 1767225600123;
    const inserted = await invoke("plugin:sql|execute", {
      db,
      query: "INSERT INTO voice_profiles (id, name, voice_id, preview_url, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
      values: ["v-1", "Narrator", "voice-42", null, createdAt],
    });
    assert.deepEqual(inserted, { ok: true, value: { rowsAffected: 1, lastInsertId: 1 } });
    const rows = await invoke("plugin:sql|select", {
      db,
      query: "SELECT id, name, voice_id, preview_url, created_at FROM voice_profiles ORDER BY created_at DESC",
      values: [],
    });
    assert.deepEqual(rows, {
      ok: true,
      value: [{ id: "v-1", name: "Narrator", voice_id: "voice-42", preview_url: null, created_at: createdAt }],
    });
  });

  test("fs|read_file reads a file in Documents and refuses one outside", async () => {
    mkdirSync(join(documents, "Tessaloom/Uploads"), { recursive: true });
    const inside = join(documents, "Tessaloom/Uploads/clip.bin");
    writeFileSync(inside, Buffer.from([0, 1, 2, 255]));
    const outside = join(app.home, "outside.txt");
    writeFileSync(outside, "not for the page");

    assert.deepEqual(await invoke("plugin:fs|read_file", { path: inside, options: {} }), {
      ok: true,
      value: { bytes: [0, 1, 2, 255] },
    });
    assert.deepEqual(await invoke("plugin:fs|read_file", { path: outside, options: {} }), {
      ok: false,
      error: `forbidden path: ${outside}`,
    });
  });

  test("a plug-in command that is not granted is refused with the ACL text", async () => {
    for (const cmd of ["plugin:fs|size", "plugin:window|set_title", "plugin:opener|open_path"]) {
      assert.deepEqual(await invoke(cmd, { path: documents }), { ok: false, error: `Command ${cmd} not allowed by ACL` });
    }
    // Granted, but answered by nothing here.
    for (const cmd of ["plugin:fs|scope-app-index", "plugin:window|title"]) {
      assert.deepEqual(await invoke(cmd), { ok: false, error: `Command ${cmd} not found` });
    }
  });

  test("an <img> from asset:// shows a file in Outputs and not one directly in Documents/Tessaloom", async () => {
    mkdirSync(join(documents, "Tessaloom/Outputs/2026-01-01"), { recursive: true });
    const shown = join(documents, "Tessaloom/Outputs/2026-01-01/out.png");
    const refused = join(documents, "Tessaloom/top.png");
    writeFileSync(shown, PNG);
    writeFileSync(refused, PNG);
    const load = (path) =>
      app.session.evaluate(`
        const img = new Image();
        return new Promise((resolve) => {
          img.onload = () => resolve({ loaded: true, width: img.naturalWidth });
          img.onerror = () => resolve({ loaded: false });
          img.src = "asset://localhost/" + encodeURIComponent(${JSON.stringify(path)});
        });`);
    assert.deepEqual(await load(shown), { loaded: true, width: 2 });
    assert.deepEqual(await load(refused), { loaded: false });
  });

  test("the page may read a media server answer from script (a video's still is drawn from it)", async () => {
    mkdirSync(join(documents, "Tessaloom/Uploads"), { recursive: true });
    const clip = join(documents, "Tessaloom/Uploads/clip.mp4");
    writeFileSync(clip, "not really a video");
    const { value: port } = await invoke("get_media_server_port");
    const read = await app.session.evaluate(`
      return fetch("http://127.0.0.1:${port}/" + encodeURIComponent(${JSON.stringify(clip)}))
        .then((response) => response.text(), (error) => "failed: " + error);`);
    assert.equal(read, "not really a video");
  });

  test("opener|open_url hands web links to the default handler and refuses other schemes", async () => {
    assert.deepEqual(await invoke("plugin:opener|open_url", { url: "https://example.com/docs?a=1" }), {
      ok: true,
      value: null,
    });
    await waitFor(() => existsSync(opened) && readFileSync(opened, "utf8").includes("https://example.com/docs?a=1"), {
      what: "the default handler to receive the URL",
    });
    for (const url of ["file:///etc/passwd", "javascript:alert(1)"]) {
      assert.deepEqual(await invoke("plugin:opener|open_url", { url }), { ok: false, error: `Not allowed to open url ${url}` });
    }
    assert.equal(readFileSync(opened, "utf8"), "https://example.com/docs?a=1\n");
  });

  test("the credentials plug-in is registered and granted", async () => {
    const refused = await invoke("plugin:credentials|get", { provider: "openai" });
    assert.equal(refused.ok, false);
    assert.match(refused.error, /unknown credential provider "openai"/);
  });

  test("a document loaded through asset:// has no bridge", async () => {
    mkdirSync(join(documents, "Tessaloom/Outputs"), { recursive: true });
    const svg = join(documents, "Tessaloom/Outputs/probe.svg");
    writeFileSync(
      svg,
      `<svg xmlns="http://www.w3.org/2000/svg"><script>
        parent.postMessage({ bridge: typeof window.__TESSALOOM_IPC__, origin: location.origin }, "*");
      </script></svg>`,
    );
    const report = await app.session.evaluate(`
      return new Promise((resolve) => {
        window.addEventListener("message", (event) => resolve(event.data), { once: true });
        const frame = document.createElement("iframe");
        frame.src = "asset://localhost/" + encodeURIComponent(${JSON.stringify(svg)});
        document.body.appendChild(frame);
        setTimeout(() => resolve({ bridge: "not loaded" }), 2000);
      });`);
    // The shell keeps frames on the app origin too, so the document may not load at all;
    // either way no script of it sees the bridge.
    assert.ok(["undefined", "not loaded"].includes(report.bridge), JSON.stringify(report));
  });

  test("confirm resolves with the user's answer", async () => {
    const ask = async (title, key) => {
      await app.session.execute(`
        window.__confirmAnswer = undefined;
        window.__TESSALOOM_IPC__.invoke("plugin:dialog|confirm", { message: "Proceed?", title: ${JSON.stringify(title)} })
          .then((answer) => { window.__confirmAnswer = answer; });`);
      // The user answers on the GTK dialog itself, with the keyboard.
      const { stdout } = await waitFor(() => run("xdotool", ["search", "--name", `^${title}$`]).catch(() => false), {
        what: `the dialog "${title}"`,
      });
      const window = stdout.trim().split("\n")[0];
      await run("xdotool", ["windowfocus", "--sync", window]);
      await run("xdotool", ["key", "--clearmodifiers", key]);
      const settled = await waitFor(
        () => app.session.execute("return window.__confirmAnswer !== undefined && { answer: window.__confirmAnswer }"),
        { what: "the answer" },
      );
      return settled.answer;
    };
    assert.equal(await ask("Confirm with Enter", "Return"), true);
    assert.equal(await ask("Confirm with Escape", "Escape"), false);
  });
});
