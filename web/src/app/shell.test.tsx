import { act, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useState } from "react";
import { ModalDialog, ModalDialogContent, ModalDialogFooter, ModalDialogTitle } from "../ui/ModalDialog";
import { toast } from "../ui/toast";
import { useSettingsStore } from "../features/settings";
import { installFakeIpc } from "../test/fakeIpc";
import { renderApp } from "../test/renderApp";
import { applyInterfaceScale } from "./interfaceScale";
import { preparePage } from "./start";
import { useUpdateContext } from "../features/updates";

let root: HTMLElement;
beforeEach(() => {
  root = document.createElement("div");
  root.id = "root";
  document.body.appendChild(root);
});
afterEach(() => {
  root.remove();
  vi.useRealTimers();
});

describe("interface scale", () => {
  const zoomCalls = (ipc: ReturnType<typeof installFakeIpc>) =>
    ipc.callsTo("plugin:webview|set_webview_zoom").map((args) => args.value);

  it("is the web view's zoom, following the stored scale, and leaves #root's own style alone", () => {
    const ipc = installFakeIpc();
    ipc.handle("plugin:webview|set_webview_zoom", () => null);
    useSettingsStore.setState({ uiScale: 1.5 });
    renderApp("/models");
    act(() => useSettingsStore.getState().setUiScale(0.9));
    expect(zoomCalls(ipc)).toEqual([1.5, 0.9]);
    // A transform or a size on #root is what the canvas library cannot see through.
    expect(root.style.cssText).toBe("");
  });

  it("keeps the page usable when the shell refuses the zoom", async () => {
    const ipc = installFakeIpc();
    ipc.handle("plugin:webview|set_webview_zoom", () => {
      throw "refused";
    });
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    await applyInterfaceScale(1.25);
    expect(warn).toHaveBeenCalledWith(expect.stringContaining("refused"));
    renderApp("/models");
    expect(screen.getByText("Model library coming soon.")).toBeTruthy();
  });

  it("is in force before the first view", async () => {
    const ipc = installFakeIpc();
    ipc.handle("plugin:credentials|get", () => null);
    let zoomed: () => void = () => {};
    ipc.handle("plugin:webview|set_webview_zoom", () => new Promise<null>((resolve) => (zoomed = () => resolve(null))));
    useSettingsStore.setState({ uiScale: 1.25 });
    let ready = false;
    const preparing = preparePage(60_000).then(() => (ready = true));
    await vi.waitFor(() => expect(zoomCalls(ipc)).toEqual([1.25]));
    await new Promise((r) => setTimeout(r, 10));
    expect(ready).toBe(false);
    zoomed();
    await preparing;
  });
});

describe("root layout", () => {
  it("shows a page directly by its path, with the toast area around it", () => {
    renderApp("/models");
    expect(screen.getByText("Model library coming soon.")).toBeTruthy();
    act(() => void toast.success("Saved", { description: "All good", duration: 50 }));
    expect(within(screen.getByRole("region", { name: "Notifications (F8)" })).getByText("All good")).toBeTruthy();
  });

  it("refuses the update context outside the root route", () => {
    function Probe() {
      useUpdateContext();
      return null;
    }
    vi.spyOn(console, "error").mockImplementation(() => {});
    expect(() => render(<Probe />)).toThrow("useUpdateContext must be used within the root route");
  });
});

describe("ModalDialog", () => {
  function Harness({ onWheel }: { onWheel(): void }) {
    const [open, setOpen] = useState(true);
    return (
      <div onWheel={onWheel}>
        <button onClick={() => setOpen(true)}>reopen</button>
        <ModalDialog open={open} onOpenChange={setOpen}>
          <ModalDialogContent>
            <ModalDialogTitle>Hello</ModalDialogTitle>
            <ModalDialogFooter showCloseButton />
          </ModalDialogContent>
        </ModalDialog>
      </div>
    );
  }

  it("closes on Escape, the corner button, the footer button and a press outside", async () => {
    const user = userEvent.setup();
    render(<Harness onWheel={() => {}} />);
    const reopen = () => user.click(screen.getByText("reopen"));
    expect(screen.getByRole("dialog", { name: "Hello" })).toBeTruthy();
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("dialog")).toBeNull();
    await reopen();
    const closeButtons = screen.getAllByRole("button", { name: "Close" });
    expect(closeButtons).toHaveLength(2);
    await user.click(closeButtons[0]!);
    expect(screen.queryByRole("dialog")).toBeNull();
    await reopen();
    await user.click(screen.getAllByRole("button", { name: "Close" })[1]!);
    expect(screen.queryByRole("dialog")).toBeNull();
    await reopen();
    await user.click(document.querySelector<HTMLElement>("[data-dialog-overlay]")!);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("is named by its title, or by the hidden one without a title", () => {
    render(
      <ModalDialog open onOpenChange={() => {}}>
        <ModalDialogContent showCloseButton={false}>plain</ModalDialogContent>
      </ModalDialog>,
    );
    expect(screen.getByRole("dialog", { name: "Dialog" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Close" })).toBeNull();
  });

  it("keeps wheel events from what lies behind it", () => {
    const behind = vi.fn();
    render(<Harness onWheel={behind} />);
    fireEvent.wheel(screen.getByRole("dialog"), { deltaY: 100 });
    fireEvent.wheel(document.querySelector("[data-dialog-overlay]")!, { deltaY: 100 });
    expect(behind).not.toHaveBeenCalled();
  });
});

describe("start", () => {
  it("waits for the key read, but not forever", async () => {
    vi.useFakeTimers();
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const ipc = installFakeIpc();
    let answer: (key: string) => void = () => {};
    ipc.handle("plugin:credentials|get", ({ provider }) =>
      provider === "fal" ? new Promise<string>((resolve) => (answer = resolve)) : null,
    );
    let ready = false;
    void preparePage(1000).then(() => (ready = true));
    await vi.advanceTimersByTimeAsync(999);
    expect(ready).toBe(false);
    await vi.advanceTimersByTimeAsync(1);
    expect(ready).toBe(true);
    answer("late-key");
    await vi.waitFor(() => expect(useSettingsStore.getState().falApiKey).toBe("late-key"));
  });

  it("keeps a key set while the late read was pending", async () => {
    const ipc = installFakeIpc();
    let answer: (key: string) => void = () => {};
    ipc.handle("plugin:credentials|get", ({ provider }) =>
      provider === "fal" ? new Promise<string>((resolve) => (answer = resolve)) : null,
    );
    ipc.handle("plugin:credentials|set", () => null);
    useSettingsStore.setState({ falApiKey: null });
    const reading = preparePage(60_000);
    useSettingsStore.getState().setFalApiKey("typed-now");
    answer("stale");
    await reading;
    expect(useSettingsStore.getState().falApiKey).toBe("typed-now");
  });

  it("starts as soon as the keys are read", async () => {
    installFakeIpc().handle("plugin:credentials|get", ({ provider }) => `${provider}-key`);
    await preparePage(60_000);
    expect(useSettingsStore.getState()).toMatchObject({ falApiKey: "fal-key", replicateApiKey: "replicate-key" });
  });
});
