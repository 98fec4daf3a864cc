import { act, fireEvent, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeIpc, type FakeIpc } from "../../test/fakeIpc";
import { serveSqlite, type SqliteIpc } from "../../test/sqliteIpc";
import { renderApp } from "../../test/renderApp";
import { useVoiceStore } from "../voices";
import { useSettingsStore } from "./settingsStore";

let ipc: FakeIpc;
let sql: SqliteIpc;
let vault: Record<string, string>;
let keyringWorks: boolean;

beforeEach(() => {
  vault = {};
  keyringWorks = true;
  ipc = installFakeIpc();
  sql = serveSqlite(ipc);
  ipc.handle("plugin:credentials|set", ({ provider, key }) => {
    if (!keyringWorks) throw "The Secret Service is not available";
    vault[provider as string] = key as string;
  });
  ipc.handle("plugin:credentials|delete", ({ provider }) => {
    delete vault[provider as string];
  });
  useSettingsStore.setState({ falApiKey: "stored-key", falApiKeyKnown: true, outputDirectory: "~/Documents/Tessaloom/Outputs", uiScale: 1, credentialError: null });
  useVoiceStore.setState({ voices: [], hasLoaded: false, error: null });
});

afterEach(() => {
  vi.useRealTimers();
});

const keyField = () => screen.getByLabelText("Fal.ai API Key") as HTMLInputElement;
const saveButton = () => screen.getByRole("button", { name: /Save Settings|Saved|Saving/ });

describe("the settings page", () => {
  it("masks the key field and keeps it out of form memory and spelling services", () => {
    renderApp("/settings");
    const field = keyField();
    expect(field).toMatchObject({ type: "password", value: "stored-key" });
    expect([field.getAttribute("autocomplete"), field.getAttribute("spellcheck")]).toEqual(["off", "false"]);
    fireEvent.click(screen.getByRole("button", { name: "Show key" }));
    expect(keyField().type).toBe("text");
  });

  it("stores the key only through the credential storage, and shows Saved for two seconds after the last press", async () => {
    vi.useFakeTimers();
    renderApp("/settings");
    fireEvent.change(keyField(), { target: { value: "new-key" } });
    await act(async () => fireEvent.click(saveButton()));
    expect(vault.fal).toBe("new-key");
    expect(useSettingsStore.getState().falApiKey).toBe("new-key");
    expect(saveButton().textContent).toBe("Saved");
    expect(JSON.stringify(localStorage)).not.toContain("new-key");

    await act(async () => vi.advanceTimersByTime(1500));
    await act(async () => fireEvent.click(saveButton()));
    await act(async () => vi.advanceTimersByTime(1000));
    // A press 1.5 s after the first: the first press's timer no longer ends the feedback.
    expect(saveButton().textContent).toBe("Saved");
    await act(async () => vi.advanceTimersByTime(1000));
    expect(saveButton().textContent).toBe("Save Settings");
  });

  it("says when the keyring refuses the key, never Saved, and keeps the key for this run", async () => {
    keyringWorks = false;
    const log = vi.spyOn(console, "error").mockImplementation(() => {});
    renderApp("/settings");
    fireEvent.change(keyField(), { target: { value: "secret-123" } });
    await act(async () => fireEvent.click(saveButton()));
    expect(within(screen.getByRole("main")).getByRole("alert").textContent).toContain("Could not store the key in the system keyring");
    expect(saveButton().textContent).toBe("Save Settings");
    expect(useSettingsStore.getState().falApiKey).toBe("secret-123");
    expect(vault).toEqual({});
    expect(JSON.stringify(localStorage)).not.toContain("secret-123");
    expect(JSON.stringify(log.mock.calls)).not.toContain("secret-123");
  });

  it("says Saving… while the keyring takes its time, and Saved once it has the key", async () => {
    let unlock!: () => void;
    ipc.handle("plugin:credentials|set", ({ key }) => new Promise<void>((resolve) => (unlock = () => resolve(void (vault.fal = key as string)))));
    renderApp("/settings");
    await act(async () => fireEvent.click(saveButton()));
    const pending = screen.getByRole("button", { name: "Saving…" }) as HTMLButtonElement;
    expect(pending.disabled).toBe(true);
    await act(async () => unlock());
    expect(saveButton().textContent).toBe("Saved");
    expect(vault.fal).toBe("stored-key");
  });

  it("says it waits for the system keyring while the keyring asks the user, until the key is stored", async () => {
    let unlock!: () => void;
    let events!: (message: unknown) => void;
    ipc.handle("plugin:credentials|set", ({ key, onEvent }) => {
      events = ipc.channels[(onEvent as { __tessaloomChannel: number }).__tessaloomChannel - 1]!;
      return new Promise<void>((resolve) => (unlock = () => resolve(void (vault.fal = key as string))));
    });
    renderApp("/settings");
    fireEvent.change(keyField(), { target: { value: "asked-key" } });
    await act(async () => fireEvent.click(saveButton()));
    const status = within(screen.getByRole("navigation", { name: "Settings" })).getByRole("status");
    expect(status.textContent).toBe("");
    await act(async () => events({ event: "Progress" })); // not the keyring's question
    expect(status.textContent).toBe("");
    await act(async () => events({ event: "WaitingForKeyring" }));
    expect(status.textContent).toContain("Waiting for the system keyring…");
    expect(saveButton().textContent).toBe("Saving…");
    await act(async () => unlock());
    expect(status.textContent).toBe("");
    expect(saveButton().textContent).toBe("Saved");
    expect(vault.fal).toBe("asked-key");
  });

  it("never shows an earlier save's Saved over a failed one", async () => {
    vi.spyOn(console, "error").mockImplementation(() => {});
    renderApp("/settings");
    await act(async () => fireEvent.click(saveButton()));
    expect(saveButton().textContent).toBe("Saved");
    keyringWorks = false;
    fireEvent.change(keyField(), { target: { value: "refused-key" } });
    await act(async () => fireEvent.click(saveButton()));
    expect(within(screen.getByRole("main")).getByRole("alert").textContent).toContain("Could not store the key in the system keyring");
    expect(saveButton().textContent).toBe("Save Settings");
  });

  it("shows a key the keyring hands over after the page opened, and never removes a key it has not read yet", async () => {
    vault.fal = "late-key";
    useSettingsStore.setState({ falApiKey: null, falApiKeyKnown: false });
    renderApp("/settings");
    expect(keyField().value).toBe("");
    // Saving before the keyring answered keeps its key.
    await act(async () => fireEvent.click(saveButton()));
    expect(vault.fal).toBe("late-key");
    expect(saveButton().textContent).toBe("Saved");
    act(() => useSettingsStore.setState({ falApiKey: "late-key", falApiKeyKnown: true }));
    expect(keyField().value).toBe("late-key");
  });

  it("drops typed values when the page is left without saving", async () => {
    const { router } = renderApp("/settings");
    fireEvent.change(keyField(), { target: { value: "typed" } });
    await act(() => router.navigate("/models"));
    await act(() => router.navigate("/settings"));
    expect(keyField().value).toBe("stored-key");
  });

  it("empties the stored key when saved empty", async () => {
    vault.fal = "stored-key";
    renderApp("/settings");
    fireEvent.change(keyField(), { target: { value: "" } });
    await act(async () => fireEvent.click(saveButton()));
    expect(vault).toEqual({});
    expect(useSettingsStore.getState().falApiKey).toBeNull();
  });

  it("opens the key page in the system browser", () => {
    ipc.handle("plugin:opener|open_url", () => null);
    renderApp("/settings");
    fireEvent.click(screen.getByRole("link", { name: "fal.ai" }));
    expect(ipc.callsTo("plugin:opener|open_url")).toEqual([{ url: "https://fal.ai/dashboard/keys" }]);
  });

  it.each([
    [1, "100%"],
    [1.25, "125%"],
    [1.2, null],
  ])("with the scale %d highlights %s and sets a chosen scale at once", (scale, label) => {
    useSettingsStore.setState({ uiScale: scale });
    renderApp("/settings");
    fireEvent.click(screen.getByRole("button", { name: "Display" }));
    const pressed = screen.queryAllByRole("button", { pressed: true }).map((b) => b.textContent);
    expect(pressed).toEqual(label ? [label] : []);
    fireEvent.click(screen.getByRole("button", { name: "90%" }));
    expect(useSettingsStore.getState().uiScale).toBe(0.9);
  });

  it("takes a chosen output folder as pending, and a cancelled picker changes nothing", async () => {
    const answers: unknown[] = ["/data/out", null];
    ipc.handle("plugin:dialog|open", () => answers.shift());
    ipc.handle("check_output_folder", () => null);
    renderApp("/settings");
    fireEvent.click(screen.getByRole("button", { name: "Output" }));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Browse" })));
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Browse" })));
    expect(screen.getByText("/data/out")).toBeTruthy();
    expect(ipc.callsTo("plugin:dialog|open")[0]).toEqual({ options: { directory: true, multiple: false, title: "Choose Output Directory" } });
    expect(useSettingsStore.getState().outputDirectory).toBe("~/Documents/Tessaloom/Outputs");
    await act(async () => fireEvent.click(saveButton()));
    expect(useSettingsStore.getState().outputDirectory).toBe("/data/out");
  });

  // The toast area keeps an empty alert region of its own.
  const alerts = () => screen.queryAllByRole("alert").map((e) => e.textContent).filter(Boolean);
  const REASON = "the folder must be an absolute path inside the home or Documents folder, with no hidden folder in it";

  it("refuses a folder the back end would not save into, says why, and goes back to the default", async () => {
    const answers: unknown[] = ["/tmp/out", "/home/u/Renders"];
    ipc.handle("plugin:dialog|open", () => answers.shift());
    ipc.handle("check_output_folder", ({ req }) => {
      if ((req as { output_dir: string }).output_dir.startsWith("/tmp")) throw REASON;
      return null;
    });
    renderApp("/settings");
    fireEvent.click(screen.getByRole("button", { name: "Output" }));
    expect(screen.queryByRole("button", { name: "Use Default" })).toBeNull();

    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Browse" })));
    expect(alerts()).toEqual([`“/tmp/out” cannot hold results: ${REASON}.`]);
    expect(screen.queryByText("/tmp/out")).toBeNull();

    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Browse" })));
    expect(alerts()).toEqual([]);
    await act(async () => fireEvent.click(saveButton()));
    expect(useSettingsStore.getState().outputDirectory).toBe("/home/u/Renders");

    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Use Default" })));
    await act(async () => fireEvent.click(saveButton()));
    expect(useSettingsStore.getState().outputDirectory).toBe("~/Documents/Tessaloom/Outputs");
    expect(screen.queryByRole("button", { name: "Use Default" })).toBeNull();
  });

  it("says so when a folder kept earlier can no longer hold results", async () => {
    useSettingsStore.setState({ outputDirectory: "/srv/renders" });
    ipc.handle("check_output_folder", () => {
      throw REASON;
    });
    renderApp("/settings");
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Output" })));
    expect(alerts()).toEqual([`“/srv/renders” cannot hold results: ${REASON}.`]);
  });
});

describe("the voice library", () => {
  async function withVoices() {
    sql.db.exec("CREATE TABLE IF NOT EXISTS voice_profiles (id TEXT PRIMARY KEY, name TEXT NOT NULL, voice_id TEXT NOT NULL, preview_url TEXT, created_at INTEGER NOT NULL)");
    sql.db.exec("INSERT INTO voice_profiles VALUES ('v1', 'Narrator', 'voice-abcdef123', NULL, 1), ('v2', 'Old', 'voice-2', NULL, 0)");
    renderApp("/settings");
    fireEvent.click(screen.getByRole("button", { name: "Voice Library" }));
    await screen.findByDisplayValue("Narrator");
  }

  it("renames on leaving the field; a blank name keeps the stored one and shows it again", async () => {
    await withVoices();
    const field = screen.getByDisplayValue("Narrator");
    fireEvent.change(field, { target: { value: "   " } });
    await act(async () => fireEvent.blur(field));
    expect(screen.getByDisplayValue("Narrator")).toBe(field);
    expect(sql.db.prepare("SELECT name FROM voice_profiles WHERE id = 'v1'").get()).toEqual({ name: "Narrator" });

    fireEvent.change(field, { target: { value: "  Host  " } });
    await act(async () => fireEvent.blur(field));
    expect(sql.db.prepare("SELECT name FROM voice_profiles WHERE id = 'v1'").get()).toEqual({ name: "Host" });
    expect((field as HTMLInputElement).value).toBe("Host");

    // A rename the database refuses shows the stored name again, not the refused one.
    vi.spyOn(console, "error").mockImplementation(() => {});
    sql.db.exec("CREATE TRIGGER no_rename BEFORE UPDATE ON voice_profiles BEGIN SELECT RAISE(ABORT, 'read-only'); END");
    fireEvent.change(field, { target: { value: "Guest" } });
    await act(async () => fireEvent.blur(field));
    expect((field as HTMLInputElement).value).toBe("Host");
  });

  it("shows rows of another shape, each odd member in its place, without breaking the page", async () => {
    sql.db.exec("CREATE TABLE voice_profiles (id TEXT PRIMARY KEY, name TEXT NOT NULL, voice_id TEXT NOT NULL, preview_url TEXT, created_at INTEGER NOT NULL)");
    sql.db.exec("INSERT INTO voice_profiles VALUES ('v3', X'4142', 'voice-3', X'00', 'soon'), ('v4', 'Kept', 'voice-4', NULL, 5)");
    renderApp("/settings");
    fireEvent.click(screen.getByRole("button", { name: "Voice Library" }));
    await screen.findByDisplayValue("Kept");
    const odd = screen.getByText("voice-3").closest(".voice-card") as HTMLElement;
    expect((within(odd).getByLabelText("Voice name") as HTMLInputElement).value).toBe("");
    expect(within(odd).getByText("No preview")).toBeTruthy();
  });

  it("shows no play button and 'No preview' without a preview, and deletes without asking", async () => {
    await withVoices();
    const card = screen.getByDisplayValue("Old").closest(".voice-card") as HTMLElement;
    expect(within(card).queryByRole("button", { name: "Play preview" })).toBeNull();
    expect(within(card).getByText("No preview")).toBeTruthy();
    await act(async () => fireEvent.click(within(card).getByRole("button", { name: "Delete Old" })));
    expect(screen.queryByDisplayValue("Old")).toBeNull();
  });
});
