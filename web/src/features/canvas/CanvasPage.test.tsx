// The canvas page's save schedule, loads and undo, rendered in jsdom with fake timers.
import { act, fireEvent, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { Project } from "../../core/graph";
import { useToastStore } from "../../ui";
import { PROJECTS_STORAGE_KEY, useWorkflowStore } from "../projects";
import { key, node, open, project } from "./canvasTestPage";

const badge = () => screen.getByRole("status").textContent;
const storedProject = (id: string) =>
  (JSON.parse(localStorage.getItem(PROJECTS_STORAGE_KEY) ?? "null")?.state.projects as Project[] | undefined)?.find((p) => p.id === id);
const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("the canvas page's save schedule", () => {
  it("writes the project 600 ms after the last edit, showing Unsaved, Saving… and Saved", { timeout: 30000 }, async () => {
    open([project("p1", "One", [node("ImageNode-1")])]);
    await advance(10);
    expect(badge()).toBe("Saved");
    expect(storedProject("p1")).toBeUndefined();

    act(() => useWorkflowStore.getState().updateNode("ImageNode-1", { progress: 0.5 }));
    expect(badge()).toBe("Unsaved");
    await advance(400);
    act(() => useWorkflowStore.getState().updateNode("ImageNode-1", { progress: 0.7 }));
    await advance(599);
    expect(storedProject("p1")).toBeUndefined();
    await advance(1);
    expect(badge()).toBe("Saving…");
    await advance(50);
    expect(badge()).toBe("Saved");
    expect(storedProject("p1")?.nodes[0]?.data.progress).toBe(0.7);
  });

  it("never shows a write that local storage refused as saved: the badge and one toast say why, the stored value stays", async () => {
    useToastStore.setState({ toasts: [] });
    open([project("p1", "One", [node("ImageNode-1")])]);
    await advance(10);
    const edit = (progress: number) => act(() => useWorkflowStore.getState().updateNode("ImageNode-1", { progress }));
    const settle = async () => {
      await advance(600);
      await advance(50);
    };
    edit(0.3);
    await settle();
    const lastGood = localStorage.getItem(PROJECTS_STORAGE_KEY);
    expect(storedProject("p1")?.nodes[0]?.data.progress).toBe(0.3);

    const full = vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("The quota has been exceeded.", "QuotaExceededError");
    });
    try {
      for (const progress of [0.6, 0.9]) {
        edit(progress);
        await settle();
        expect(badge()).toMatch(/^Not saved: Local storage is full/);
      }
      expect(localStorage.getItem(PROJECTS_STORAGE_KEY)).toBe(lastGood);
      expect(useToastStore.getState().toasts).toEqual([
        expect.objectContaining({ kind: "error", title: "Workflow could not be saved", description: expect.stringMatching(/^Local storage is full/) }),
      ]);
    } finally {
      full.mockRestore();
    }

    edit(1);
    expect(badge()).toBe("Unsaved");
    await settle();
    expect(badge()).toBe("Saved");
    expect(storedProject("p1")?.nodes[0]?.data.progress).toBe(1);
  });

  it("opens a malformed stored graph without writing the repair until the next edit", async () => {
    open([
      project("p1", "Broken", [{ type: "ImageNode", position: { x: "a" } }, null, node("ImageNode-1")], {
        edges: [{ id: "e", source: "ImageNode-1", target: "Missing-1" }] as never,
        viewport: { x: Number.NaN, y: 0, zoom: 0 },
      }),
    ]);
    await advance(2000);
    expect(badge()).toBe("Saved");
    expect(storedProject("p1")).toBeUndefined();
    const open_ = useWorkflowStore.getState();
    expect(open_.nodes.map((n) => n.id)).toEqual([expect.stringMatching(/^ImageNode-\d+$/), "ImageNode-1"]);
    expect(open_.edges).toEqual([]);
    expect(open_.viewport).toEqual({ x: 0, y: 0, zoom: 1 });

    key({ key: "t", code: "KeyT" });
    await advance(600);
    await advance(50);
    expect(storedProject("p1")?.nodes).toHaveLength(3);
  });

  it("writes a pending edit at once when the page is hidden", async () => {
    open([project("p1", "One", [node("ImageNode-1")])]);
    await advance(10);
    act(() => useWorkflowStore.getState().updateNode("ImageNode-1", { progress: 0.3 }));
    act(() => void window.dispatchEvent(new Event("pagehide")));
    expect(storedProject("p1")?.nodes[0]?.data.progress).toBe(0.3);
    expect(badge()).toBe("Saved");
  });

  it("sends the user to the dashboard when the active project is missing", async () => {
    open([project("p1", "One", [])], "gone");
    await advance(10);
    expect(screen.getByText("dashboard")).toBeTruthy();
  });
});

describe("the canvas page's toolbar", () => {
  it("shows the zoom of the opened project in its zoom field", async () => {
    open([project("p1", "One", [node("ImageNode-1")], { viewport: { x: 10, y: 20, zoom: 0.5 } })]);
    await advance(10);
    expect(screen.getByRole("spinbutton", { name: "Zoom" })).toHaveProperty("value", "50");
  });

  it("the rail's Gallery opens and closes the gallery, which is closed again when the page is entered anew", async () => {
    vi.spyOn(console, "warn").mockImplementation(() => {});
    const gallery = () => document.querySelector("aside.gallery-panel")!.classList.contains("is-open");
    const view = open([project("p1", "One", [])]);
    await advance(10);
    fireEvent.click(screen.getByRole("button", { name: "Gallery" }));
    await advance(40);
    expect(gallery()).toBe(true);
    fireEvent.click(screen.getByRole("button", { name: "Gallery" }));
    await advance(10);
    expect(gallery()).toBe(false);
    fireEvent.click(screen.getByRole("button", { name: "Gallery" }));
    await advance(40);
    expect(gallery()).toBe(true);
    view.unmount();
    open([project("p1", "One", [])]);
    await advance(40);
    expect(gallery()).toBe(false);
  });
});

describe("the canvas page's keys and undo", () => {
  it("a single key adds a node that Ctrl+Z removes and Ctrl+Shift+Z restores; text boxes keep their keys", async () => {
    open([project("p1", "One", [node("ImageNode-1")])]);
    await advance(10);
    key({ key: "v", code: "KeyV" });
    expect(useWorkflowStore.getState().nodes.map((n) => n.type)).toEqual(["ImageNode", "VideoNode"]);
    key({ key: "z", code: "KeyZ", ctrlKey: true });
    expect(useWorkflowStore.getState().nodes).toHaveLength(1);
    key({ key: "Z", code: "KeyZ", ctrlKey: true, shiftKey: true });
    expect(useWorkflowStore.getState().nodes).toHaveLength(2);

    const input = document.createElement("textarea");
    document.body.append(input);
    act(() => void input.dispatchEvent(new KeyboardEvent("keydown", { key: "i", code: "KeyI", bubbles: true })));
    expect(useWorkflowStore.getState().nodes).toHaveLength(2);
    input.remove();
  });

  it("Space held turns pan mode on until it is released, or until the window loses the focus", async () => {
    open([project("p1", "One", [node("ImageNode-1")])]);
    await advance(10);
    const panMode = () => document.querySelector(".canvas-page")!.classList.contains("pan-mode");
    key({ key: " ", code: "Space" });
    expect(panMode()).toBe(true);
    act(() => void window.dispatchEvent(new KeyboardEvent("keyup", { key: " ", code: "Space" })));
    expect(panMode()).toBe(false);
    key({ key: " ", code: "Space" });
    act(() => void window.dispatchEvent(new FocusEvent("blur")));
    expect(panMode()).toBe(false);
  });

  it("Ctrl+A and Ctrl+D keep the web view's own meaning from running; Ctrl+D without a selection keeps the redo stack", async () => {
    open([project("p1", "One", [node("ImageNode-1"), node("ImageNode-2", 300)])]);
    await advance(10);
    key({ key: "i", code: "KeyI" });
    key({ key: "z", code: "KeyZ", ctrlKey: true });
    const duplicate = new KeyboardEvent("keydown", { key: "d", code: "KeyD", ctrlKey: true, bubbles: true, cancelable: true });
    act(() => void window.dispatchEvent(duplicate));
    expect(duplicate.defaultPrevented).toBe(true);
    key({ key: "y", code: "KeyY", ctrlKey: true });
    expect(useWorkflowStore.getState().nodes).toHaveLength(3);

    const all = new KeyboardEvent("keydown", { key: "a", code: "KeyA", ctrlKey: true, bubbles: true, cancelable: true });
    act(() => void window.dispatchEvent(all));
    expect(all.defaultPrevented).toBe(true);
    expect(useWorkflowStore.getState().nodes.every((n) => n.selected)).toBe(true);
    key({ key: "d", code: "KeyD", ctrlKey: true });
    const { nodes } = useWorkflowStore.getState();
    expect(nodes).toHaveLength(6);
    expect(nodes.map((n) => !!n.selected)).toEqual([false, false, false, true, true, true]);
  });

  it("switching projects writes the open one and leaves nothing to undo", async () => {
    open([project("p1", "One", [node("ImageNode-1")]), project("p2", "Two", [node("ImageNode-2")])]);
    await advance(10);
    key({ key: "i", code: "KeyI" });
    act(() => screen.getByRole("button", { name: "Project menu" }).click());
    act(() => screen.getByRole("menuitemradio", { name: "Two" }).click());
    expect(storedProject("p1")?.nodes).toHaveLength(2);
    expect(useWorkflowStore.getState().id).toBe("p2");
    expect(badge()).toBe("Saved");
    key({ key: "z", code: "KeyZ", ctrlKey: true });
    expect(useWorkflowStore.getState().nodes.map((n) => n.id)).toEqual(["ImageNode-2"]);
  });
});
