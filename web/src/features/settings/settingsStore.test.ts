import { beforeEach, describe, expect, it, vi } from "vitest";
import { SETTINGS_STORAGE_KEY, loadApiKeys, useSettingsStore } from "./settingsStore";
import { installFakeIpc, type FakeIpc } from "../../test/fakeIpc";

const store = () => useSettingsStore.getState();
let ipc: FakeIpc;
let vault: Record<string, string>;

async function start(stored?: unknown) {
  useSettingsStore.setState({ falApiKey: null, replicateApiKey: null, outputDirectory: "~/Documents/Tessaloom/Outputs", uiScale: 1, lastSeenVersion: null });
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
    expect(store()).toMatchObject({ uiScale: 1.25, outputDirectory: "/out", lastSeenVersion: "0.1.2", falApiKey: "fal-key", replicateApiKey: null });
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
    expect(store().falApiKey).toBeNull();
    expect(store().credentialError).toBe("no keyring");
  });

  it("keeps defaults for a stored value of another version", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    await start({ state: { uiScale: 2 }, version: 3 });
    expect(store().uiScale).toBe(1);
    expect(stored()).toEqual({ state: { uiScale: 2 }, version: 3 });
  });
});
