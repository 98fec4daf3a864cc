import { beforeEach, describe, expect, it, vi } from "vitest";
import { SETTINGS_STORAGE_KEY, loadApiKeys, useSettingsStore } from "./settingsStore";
import { installFakeIpc, type FakeIpc } from "../../test/fakeIpc";

const store = () => useSettingsStore.getState();
let ipc: FakeIpc;
let vault: Record<string, string>;

async function start(stored?: unknown) {
  useSettingsStore.setState({ falApiKey: null, falApiKeyKnown: false, replicateApiKey: null, outputDirectory: "~/Documents/Tessaloom/Outputs", uiScale: 1, lastSeenVersion: null });
  localStorage.clear();
  if (stored !== undefined) localStorage.setItem(SETTINGS_STORAGE_KEY, JSON.stringify(stored));
  await useSettingsStore.persist.rehydrate();
  await loadApiKeys();
}

beforeEach(() => {
  vault = {};
  ipc = installFakeIpc();
  ipc.handle("plugin:credentials|get", ({ provider }) => vault[provider as string] ?? null);
  ipc.handle("plugin:credentials|set", ({ provider, key }) => {
    vault[provider as string] = key as string;
  });
  ipc.handle("plugin:credentials|delete", ({ provider }) => {
    delete vault[provider as string];
  });
});

const stored = () => JSON.parse(localStorage.getItem(SETTINGS_STORAGE_KEY)!);

describe("SettingsStore", () => {
  it("loads stored settings and reads the keys from the credential storage", async () => {
    vault.fal = "fal-key";
    await start({ state: { uiScale: 1.25, outputDirectory: "/out", lastSeenVersion: "0.1.2", extra: true }, version: 0 });
    expect(store()).toMatchObject({ uiScale: 1.25, outputDirectory: "/out", lastSeenVersion: "0.1.2", falApiKey: "fal-key", falApiKeyKnown: true, replicateApiKey: null });
    expect(store()).not.toHaveProperty("extra");
  });

  it("keeps the API keys out of local storage", async () => {
    await start();
    store().setFalApiKey("secret-1");
    store().setUiScale(0.75);
    await vi.waitFor(() => expect(vault.fal).toBe("secret-1"));
    expect(localStorage.getItem(SETTINGS_STORAGE_KEY)).not.toContain("secret-1");
    expect(stored()).toEqual({ state: { outputDirectory: "~/Documents/Tessaloom/Outputs", uiScale: 0.75, lastSeenVersion: null }, version: 0 });
  });

  it.each([null, ""])("removes the entry when the key is set to %j", async (cleared) => {
    vault.fal = "old";
    await start();
    store().setFalApiKey(cleared);
    await vi.waitFor(() => expect(vault).toEqual({}));
    expect(store().falApiKey).toBe(cleared);
  });

  it("moves keys found in stored settings to the credential storage and drops them there", async () => {
    vault.replicate = "r-from-vault";
    await start({ state: { falApiKey: "legacy-fal", replicateApiKey: "", uiScale: 1.1 }, version: 0 });
    expect(vault).toEqual({ fal: "legacy-fal", replicate: "r-from-vault" });
    expect(store()).toMatchObject({ falApiKey: "legacy-fal", replicateApiKey: "r-from-vault", uiScale: 1.1 });
    expect(localStorage.getItem(SETTINGS_STORAGE_KEY)).not.toContain("legacy-fal");
    expect(stored().state).not.toHaveProperty("falApiKey");
  });

  it("leaves a key null when the credential storage fails, and says so", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    ipc.handle("plugin:credentials|get", () => {
      throw "no keyring";
    });
    await start();
    expect(store()).toMatchObject({ falApiKey: null, falApiKeyKnown: false, credentialError: "no keyring" });
  });

  it("reads a newer version member by member and writes it only on the next change, after a backup without keys", async () => {
    const original = { state: { uiScale: 1.25, outputDirectory: 5, falApiKey: "legacy-fal", theme: "dark" }, version: 3 };
    await start(original);
    expect(store()).toMatchObject({ uiScale: 1.25, outputDirectory: "~/Documents/Tessaloom/Outputs", falApiKey: "legacy-fal" });
    expect(stored()).toEqual(original);

    store().setLastSeenVersion("2.0.0");
    expect(JSON.parse(localStorage.getItem(`${SETTINGS_STORAGE_KEY}-backup`)!)).toEqual({
      state: { uiScale: 1.25, outputDirectory: 5, theme: "dark" },
      version: 3,
    });
    expect(stored()).toEqual({ state: { outputDirectory: "~/Documents/Tessaloom/Outputs", uiScale: 1.25, lastSeenVersion: "2.0.0" }, version: 0 });
  });
});

describe("stored settings member by member", () => {
  const defaults = { outputDirectory: "~/Documents/Tessaloom/Outputs", uiScale: 1, lastSeenVersion: null };
  const good = { outputDirectory: "/home/u/Out", uiScale: 1.5, lastSeenVersion: "1.2.0" };

  it.each([
    ["uiScale 1e9", { uiScale: 1e9 }],
    ["uiScale 50", { uiScale: 50 }],
    ["uiScale 0", { uiScale: 0 }],
    ["uiScale -1", { uiScale: -1 }],
    ["uiScale as a text", { uiScale: "1.5" }],
    ["uiScale null", { uiScale: null }],
    ["an empty outputDirectory", { outputDirectory: "  " }],
    ["an outputDirectory that is an object", { outputDirectory: { path: "/x" } }],
    ["a lastSeenVersion that is a number", { lastSeenVersion: 3 }],
  ])("%s falls back to its default alone", async (_, bad) => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await start({ state: { ...good, ...bad }, version: 0 });
    const [key] = Object.keys(bad) as (keyof typeof defaults)[];
    expect(store()).toMatchObject({ ...good, [key!]: defaults[key!] });
  });

  it("keeps defaults for a state that is not an object, and backs it up before the first change", async () => {
    await start({ state: "big", version: 0 });
    expect(store()).toMatchObject(defaults);
    store().setUiScale(1.1);
    expect(localStorage.getItem(`${SETTINGS_STORAGE_KEY}-backup`)).toBe('{"state":"big","version":0}');
  });
});
