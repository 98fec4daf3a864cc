// The update checker, dialog and announcement inside the real root layout, against the IPC fake.
import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createMemoryRouter, RouterProvider } from "react-router";
import { RootLayout } from "./RootLayout";
import { useUpdateContext, UPDATE_CHECK_INTERVAL_MS } from "../features/updates";
import { useSettingsStore } from "../features/settings";
import { installFakeIpc, type FakeIpc } from "../test/fakeIpc";
import { useToastStore } from "../ui/toast";
import { renderApp } from "../test/renderApp";
import { useProjectsStore } from "../features/projects";
import { deferred } from "../test/builders";

const WEBSITE = "https://tessaloom.example";
const handle = (version: string, body: string | null = "Faster canvas\n\nNew nodes\nFixes\nMore", rid = 7) => ({
  available: true,
  currentVersion: "0.1.3",
  version,
  date: "2026-12-01T00:00:00Z",
  body,
  rawJson: {},
  rid,
});


// Stands in for the canvas pill: a page that reads the context and opens the dialog.
function Probe() {
  const { status, isUpdateAvailable, openUpdateModal } = useUpdateContext();
  return (
    <div>
      <span data-testid="status">{status}</span>
      <span data-testid="available">{String(isUpdateAvailable)}</span>
      <button onClick={openUpdateModal}>open updates</button>
    </div>
  );
}

function renderLayout() {
  const router = createMemoryRouter([{ path: "/", element: <RootLayout />, children: [{ index: true, element: <Probe /> }] }]);
  return render(<RouterProvider router={router} />);
}

const flush = () => act(async () => {});
const status = () => screen.getByTestId("status").textContent;
const dialog = () => screen.getByRole("dialog");
const updateButton = () => within(dialog()).getByRole("button", { name: /Update now|Updating…/ }) as HTMLButtonElement;
const bar = () => within(dialog()).getByRole("progressbar").firstElementChild as HTMLElement;

let ipc: FakeIpc;
let checks: (() => unknown)[];
beforeEach(() => {
  vi.useFakeTimers();
  ipc = installFakeIpc({ websiteBase: WEBSITE });
  checks = [];
  ipc.handle("plugin:updater|check", () => (checks.shift() ?? (() => null))());
  ipc.handle("plugin:app|version", () => "0.1.3");
  ipc.handle("plugin:opener|open_url", () => null);
  useSettingsStore.setState({ lastSeenVersion: "0.1.3" });
  useToastStore.setState({ toasts: [] });
});
afterEach(() => {
  vi.useRealTimers();
});

describe("update checks", () => {
  it("checks at start and every twelve hours, keeping an update through a failed check", async () => {
    checks.push(
      () => handle("0.2.0"),
      () => {
        throw "Could not reach the update feed";
      },
      () => null,
    );
    const view = renderLayout();
    await flush();
    expect(ipc.callsTo("plugin:updater|check")).toEqual([{}]);
    expect([status(), screen.getByTestId("available").textContent]).toEqual(["available", "true"]);

    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS - 1));
    expect(ipc.callsTo("plugin:updater|check")).toHaveLength(1);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect([status(), screen.getByTestId("available").textContent]).toEqual(["error", "true"]);
    fireEvent.click(screen.getByText("open updates"));
    expect(within(dialog()).getByRole("heading", { level: 2 }).textContent).toBe("Update available · v0.2.0");

    // A check that finds nothing drops the update.
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    expect([status(), screen.getByTestId("available").textContent]).toEqual(["idle", "false"]);

    view.unmount();
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS * 2));
    expect(ipc.callsTo("plugin:updater|check")).toHaveLength(3);
  });
});

describe("update dialog", () => {
  it("opens from the canvas's pill, which shows only while an update is held", async () => {
    checks.push(() => handle("0.2.0"), () => null);
    // The canvas shows a project; without one it sends the user to the dashboard.
    useProjectsStore.getState().createProject("Pill");
    renderApp("/canvas");
    await flush();
    fireEvent.click(screen.getByRole("button", { name: "Update available" }));
    expect(within(dialog()).getByRole("heading", { level: 2 }).textContent).toBe("Update available · v0.2.0");
    fireEvent.click(within(dialog()).getByRole("button", { name: "Close" }));
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    expect(screen.queryByRole("button", { name: "Update available" })).toBeNull();
  });

  it("shows the version, the first three note lines as text, and links the release's changelog", async () => {
    checks.push(() => handle("0.2.0", "<b>Faster</b> canvas\n\nNew nodes\n  \nFixes"));
    renderLayout();
    await flush();
    fireEvent.click(screen.getByText("open updates"));
    expect(within(dialog()).getByText("A new version of Tessaloom is ready to install.")).toBeTruthy();
    expect(within(dialog()).getByText("What's new")).toBeTruthy();
    const items = within(dialog()).getAllByRole("listitem").map((item) => item.textContent);
    expect(items).toEqual(["<b>Faster</b> canvas", "New nodes", "  "]);
    expect(dialog().querySelector("b")).toBeNull();
    expect(within(dialog()).queryByRole("progressbar")).toBeNull();
    expect(updateButton().disabled).toBe(false);

    fireEvent.click(within(dialog()).getByRole("button", { name: "View changelog" }));
    await flush();
    expect(ipc.callsTo("plugin:opener|open_url")).toEqual([{ url: `${WEBSITE}/changelog/v0.2.0` }]);
  });

  it("without notes or version shows the bare title and the general changelog", async () => {
    checks.push(() => ({ ...handle("", null), version: "" }));
    renderLayout();
    await flush();
    fireEvent.click(screen.getByText("open updates"));
    expect(within(dialog()).getByRole("heading", { level: 2 }).textContent).toBe("Update available");
    expect(within(dialog()).queryByText("What's new")).toBeNull();
    fireEvent.click(within(dialog()).getByRole("button", { name: "View changelog" }));
    await flush();
    expect(ipc.callsTo("plugin:opener|open_url")).toEqual([{ url: `${WEBSITE}/changelog` }]);
  });
});

describe("installing", () => {
  async function startInstall() {
    const download = deferred<null>();
    ipc.handle("plugin:updater|download_and_install", () => download.promise);
    ipc.handle("plugin:process|restart", () => null);
    checks.push(() => handle("0.2.0"));
    renderLayout();
    await flush();
    fireEvent.click(screen.getByText("open updates"));
    fireEvent.click(updateButton());
    await flush();
    const send = (message: unknown) => act(() => ipc.channels[0]!(message));
    return { download, send };
  }

  it("shows the download's progress, then restarts into the new version", async () => {
    const { download, send } = await startInstall();
    const [args] = ipc.callsTo("plugin:updater|download_and_install");
    expect(args).toMatchObject({ rid: 7, onEvent: { __tessaloomChannel: 1 } });
    expect(within(dialog()).getByText("Downloading update…")).toBeTruthy();
    expect(updateButton().textContent).toBe("Updating…");
    expect(updateButton().disabled).toBe(true);

    send({ event: "Started", data: { contentLength: 1000 } });
    send({ event: "Progress", data: { chunkLength: 333 } });
    expect(bar().style.width).toBe("33%");
    send({ event: "Progress", data: { chunkLength: 333 } });
    expect(bar().style.width).toBe("67%");

    // Closing the dialog leaves the download running; reopening shows where it is.
    fireEvent.click(within(dialog()).getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("dialog")).toBeNull();
    fireEvent.click(screen.getByText("open updates"));
    expect(bar().style.width).toBe("67%");

    send({ event: "Progress", data: { chunkLength: 334 } });
    send({ event: "Finished" });
    expect(bar().style.width).toBe("100%");
    expect(ipc.callsTo("plugin:process|restart")).toHaveLength(0);
    await act(async () => download.resolve(null));
    expect(ipc.callsTo("plugin:process|restart")).toEqual([{}]);
  });

  it("never starts a second install, and a timer check during the download does not offer one", async () => {
    const { download, send } = await startInstall();
    send({ event: "Started", data: {} });
    send({ event: "Progress", data: { chunkLength: 4096 } });
    expect(bar().style.width).toBe("0%");

    checks.push(() => handle("0.2.1", null, 8));
    await act(() => vi.advanceTimersByTimeAsync(UPDATE_CHECK_INTERVAL_MS));
    expect(status()).toBe("downloading");
    expect(updateButton().disabled).toBe(true);
    fireEvent.click(updateButton());
    await flush();
    expect(ipc.callsTo("plugin:updater|download_and_install")).toHaveLength(1);

    // A failure makes "Update now" work again, with the same update and the progress kept.
    await act(async () => download.reject("Download request failed with status: 500"));
    expect(status()).toBe("error");
    expect(updateButton().textContent).toBe("Update now");
    expect(updateButton().disabled).toBe(false);
    expect(within(dialog()).queryByRole("progressbar")).toBeNull();
    ipc.handle("plugin:updater|download_and_install", () => null);
    fireEvent.click(updateButton());
    await flush();
    expect(ipc.callsTo("plugin:updater|download_and_install").map((a) => a.rid)).toEqual([7, 7]);
    expect(ipc.callsTo("plugin:process|restart")).toEqual([{}]);
  });

  it("reports a failed restart as an error", async () => {
    const { download } = await startInstall();
    ipc.handle("plugin:process|restart", () => {
      throw "cannot restart";
    });
    await act(async () => download.resolve(null));
    expect(status()).toBe("error");
    expect(updateButton().disabled).toBe(false);
  });
});

describe("version announcement", () => {
  const toasts = () => useToastStore.getState().toasts;

  it("announces each new version once, at its first start", async () => {
    ipc.handle("plugin:app|version", () => "0.2.0");
    const first = renderLayout();
    await flush();
    expect(toasts()).toHaveLength(1);
    expect(toasts()[0]).toMatchObject({
      kind: "success",
      title: "Updated to v0.2.0",
      description: "See what's new in this release.",
      duration: 6000,
    });
    expect(useSettingsStore.getState().lastSeenVersion).toBe("0.2.0");
    fireEvent.click(screen.getByRole("button", { name: "View changelog" }));
    await flush();
    expect(ipc.callsTo("plugin:opener|open_url")).toEqual([{ url: `${WEBSITE}/changelog/v0.2.0` }]);

    first.unmount();
    useToastStore.setState({ toasts: [] });
    renderLayout();
    await flush();
    expect(toasts()).toHaveLength(0);
  });

  it.each<[string, string | null, () => unknown, string | null]>([
    ["the first start records the version quietly", null, () => "0.1.3", "0.1.3"],
    ["a failed version query changes nothing", "0.1.2", () => Promise.reject("no app plug-in"), "0.1.2"],
  ])("%s", async (_, lastSeen, version, stored) => {
    useSettingsStore.setState({ lastSeenVersion: lastSeen });
    ipc.handle("plugin:app|version", version);
    renderLayout();
    await flush();
    expect(toasts()).toHaveLength(0);
    expect(useSettingsStore.getState().lastSeenVersion).toBe(stored);
  });
});
