// The settings page in the real window: a key typed there goes to the Secret Service (GNOME
// Keyring on a private bus), the dashboard's key notice is gone, and the key is read back from
// the keyring after a restart. The key never reaches the app's files in the clear. A keyring
// that never answers makes the page say so within seconds; one that asks the user a question
// makes the page say it waits for the keyring until the user has answered.

import assert from "node:assert/strict";
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, test } from "node:test";
import { appOrigin, launchApp, makeHome } from "./lib/app.mjs";
import { answerKeyringWindow, startFakeSecretService, startKeyring } from "./lib/keyring.mjs";

const KEY = "e2e-1234abcd:5678ef";
const NOTICE = { text: "Add your Fal.ai API key to start generating" };

/** Every file below a folder, read as bytes turned to text. */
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
    let page = app.page;
    await page.find(NOTICE);
    await page.click({ role: "button", name: "Add Key" });
    await page.waitForPath("/settings");

    const field = { label: "Fal.ai API Key" };
    assert.equal(await page.property(field, "type"), "password");
    assert.equal(await page.attribute(field, "autocomplete"), "off");
    assert.equal(await page.attribute(field, "spellcheck"), "false");
    await page.type(field, KEY);
    await page.click({ role: "button", name: "Save Settings" });
    await page.find({ role: "button", name: "Saved" });

    // Back leads to the canvas, which without a project goes on to the dashboard.
    await page.click({ role: "link", name: "Back" });
    await page.waitFor(async () => (await page.path()) !== "/settings", { what: "leaving the settings" });
    await app.session.navigate(`${appOrigin}/`);
    await page.find({ role: "heading", level: 1 });
    assert.equal(await page.exists(NOTICE), false);

    await app.close();
    app = await launchApp({ home, env: keyring.env });
    page = app.page;
    await page.find({ role: "heading", level: 1 });
    assert.equal(await page.exists(NOTICE), false);
    assert.equal(await page.evaluate(`return await window.__TESSALOOM_IPC__.invoke("plugin:credentials|get", { provider: "fal" })`), KEY);
    // Nothing the app wrote below its folders holds the key in the clear.
    for (const dir of ["config", "data"]) assert.ok(!filesBelow(join(home, dir)).some((f) => f.includes(KEY)), `key found below ${dir}`);
  });
});

describe("the settings page with a keyring that does not simply answer", () => {
  let service;
  let app;
  after(async () => {
    await app?.kill();
    app?.cleanup();
    service?.stop();
  });

  async function openSettingsAndSave(key) {
    const page = app.page;
    await page.click({ role: "button", name: "Add Key" });
    await page.waitForPath("/settings");
    await page.type({ label: "Fal.ai API Key" }, key);
    await page.click({ role: "button", name: "Save Settings" });
    return page;
  }

  test("a keyring that never answers: the page says the key was not stored within seconds, and keeps it for this run", async () => {
    service = await startFakeSecretService("silent");
    app = await launchApp({ env: service.env });
    const page = await openSettingsAndSave("e2e-unheard-key");
    // From the press of Save: the page's own loading is not the keyring's wait.
    const started = Date.now();
    const alert = await page.find({ role: "alert", within: { role: "main" } }, { timeout: 12000 });
    assert.ok(Date.now() - started < 12000);
    assert.match(await page.text(alert), /Could not store the key in the system keyring/);
    await page.screenshot("/tmp/tessaloom-e2e-keyring-silent.png");
    assert.equal(await page.property({ label: "Fal.ai API Key" }, "value"), "e2e-unheard-key");
    await app.kill();
    app.cleanup();
    service.stop();
    app = service = undefined;
  });

  test("GNOME Keyring asks for a new keyring's password: the page waits and says so; cancelled, it says the key was not stored", async () => {
    service = await startKeyring({ unlocked: false });
    app = await launchApp({ env: service.env });
    const page = await openSettingsAndSave("e2e-real-prompt-key");
    const waiting = { text: "Waiting for the system keyring… Answer its window to continue." };
    await page.find(waiting);
    answerKeyringWindow({ cancel: true });
    const alert = await page.find({ role: "alert", within: { role: "main" } });
    assert.match(await page.text(alert), /Could not store the key in the system keyring/);
    assert.equal(await page.exists(waiting), false);

    await page.click({ role: "button", name: "Save Settings" });
    await page.find(waiting);
    answerKeyringWindow({ password: "e2e-keyring-password" });
    await page.find({ role: "button", name: "Saved" });
    assert.equal(await page.evaluate(`return await window.__TESSALOOM_IPC__.invoke("plugin:credentials|get", { provider: "fal" })`), "e2e-real-prompt-key");
    await app.kill();
    app.cleanup();
    service.stop();
    app = service = undefined;
  });

  test("a keyring that asks the user: the page says it waits for the keyring until the user answers", async () => {
    service = await startFakeSecretService("prompting");
    app = await launchApp({ env: service.env });
    const page = await openSettingsAndSave("e2e-asked-key");
    const waiting = { text: "Waiting for the system keyring… Answer its window to continue." };
    await page.find(waiting);
    assert.ok(await page.exists({ role: "button", name: "Saving…" }));
    await page.screenshot("/tmp/tessaloom-e2e-keyring-waiting.png");
    service.answer("unlock");
    await page.find({ role: "button", name: "Saved" });
    assert.equal(await page.exists(waiting), false);
    assert.equal(await page.evaluate(`return await window.__TESSALOOM_IPC__.invoke("plugin:credentials|get", { provider: "fal" })`), "e2e-asked-key");
  });
});
