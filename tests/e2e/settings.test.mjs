// The settings page in the real window: a key typed there goes to the Secret Service (GNOME
// Keyring on a private bus), the dashboard's key notice is gone, and the key is read back from
// the keyring after a restart. The key never reaches local storage.

import assert from "node:assert/strict";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { launchApp, makeHome } from "./lib/app.mjs";
import { startKeyring } from "./lib/keyring.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const ELEMENT = "element-6066-11e4-a52e-4f735466cecf";
const KEY = "e2e-1234abcd:5678ef";

const find = (session, css) =>
  waitFor(() => session.command("POST", "/element", { using: "css selector", value: css }).then((e) => e[ELEMENT]), { what: css });
const click = async (session, css) => session.command("POST", `/element/${await find(session, css)}/click`, {});
const type = async (session, css, text) => session.command("POST", `/element/${await find(session, css)}/value`, { text });
const text = (session, css) => session.execute(`return document.querySelector(arguments[0])?.textContent.trim() ?? null`, css);
const banner = (session) => text(session, ".api-key-banner span");

/** Every file below a folder, read as text where it can be. */
function filesBelow(dir) {
  const found = [];
  for (const name of readdirSync(dir, { recursive: true })) {
    const path = join(dir, name);
    if (statSync(path).isFile()) found.push(readFileSync(path).toString("latin1"));
  }
  return found;
}

describe("the settings page", () => {
  const home = makeHome();
  let keyring;
  let app;
  before(async () => {
    keyring = await startKeyring();
    app = await launchApp({ home, env: keyring.env });
  });
  after(async () => {
    await app?.kill();
    app?.cleanup();
    keyring?.stop();
  });

  test("saves the key to the keyring, and the dashboard's key notice is gone, also after a restart", async () => {
    const { session } = app;
    await waitFor(() => banner(session), { what: "the key notice" });
    await click(session, ".api-key-banner button");
    await waitFor(async () => (await session.url()).endsWith("/settings"), { what: "the settings page" });

    const field = await session.execute(`const f = document.getElementById("fal-key");
      return { type: f.type, autocomplete: f.getAttribute("autocomplete"), spellcheck: f.getAttribute("spellcheck") };`);
    assert.deepEqual(field, { type: "password", autocomplete: "off", spellcheck: "false" });
    await type(session, "#fal-key", KEY);
    await click(session, ".settings-save");
    await waitFor(async () => (await text(session, ".settings-save")) === "Saved", { what: "Saved" });

    await click(session, ".settings-back");
    await waitFor(async () => (await session.url()).endsWith("/canvas"), { what: "the canvas" });
    await session.navigate("tessaloom://localhost/");
    await waitFor(() => text(session, ".dashboard-header h1"), { what: "the dashboard" });
    assert.equal(await banner(session), null);

    await app.close();
    app = await launchApp({ home, env: keyring.env });
    await waitFor(() => text(app.session, ".dashboard-header h1"), { what: "the dashboard after a restart" });
    assert.equal(await banner(app.session), null);
    assert.equal(await app.session.evaluate(`return await window.__TESSALOOM_IPC__.invoke("plugin:credentials|get", { provider: "fal" })`), KEY);
    // Nothing the app wrote below its folders holds the key in the clear.
    for (const dir of ["config", "data"]) assert.ok(!filesBelow(join(home, dir)).some((f) => f.includes(KEY)), `key found below ${dir}`);
  });
});
