// The settings page in the real window: a key typed there goes to the Secret Service (GNOME
// Keyring on a private bus), the dashboard's key notice is gone, and the key is read back from
// the keyring after a restart. The key never reaches local storage.

import assert from "node:assert/strict";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { launchApp, makeHome } from "./lib/app.mjs";
import { startKeyring } from "./lib/keyring.mjs";

const KEY = "e2e-1234abcd:5678ef";
const notice = { text: "Add your Fal.ai API key to start generating" };
const keyField = { label: "Fal.ai API Key" };
const greeting = { role: "heading", level: 1 };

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
    const { page } = app;
    await page.find(notice);
    await page.click({ role: "button", name: "Add Key" });
    await page.waitForPath("/settings");

    const field = await page.execute(`const f = arguments[0];
      return { type: f.type, autocomplete: f.getAttribute("autocomplete"), spellcheck: f.getAttribute("spellcheck") };`, await page.find(keyField));
    assert.deepEqual(field, { type: "password", autocomplete: "off", spellcheck: "false" });
    await page.type(keyField, KEY);
    await page.click({ role: "button", name: "Save Settings" });
    await page.find({ role: "button", name: "Saved" });

    // Back leads to the canvas, which without an open workflow goes on to the dashboard.
    await page.click({ role: "link", name: "Back" });
    await page.waitFor(async () => (await page.path()) !== "/settings", { what: "leaving the settings page" });
    await page.session.navigate("tessaloom://localhost/");
    await page.find(greeting);
    assert.equal(await page.exists(notice), false);

    await app.close();
    app = await launchApp({ home, env: keyring.env });
    await app.page.find(greeting);
    assert.equal(await app.page.exists(notice), false);
    assert.equal(await app.session.evaluate(`return await window.__TESSALOOM_IPC__.invoke("plugin:credentials|get", { provider: "fal" })`), KEY);
    // Nothing the app wrote below its folders holds the key in the clear.
    for (const dir of ["config", "data"]) assert.ok(!filesBelow(join(home, dir)).some((f) => f.includes(KEY)), `key found below ${dir}`);
  });
});
