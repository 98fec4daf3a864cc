import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, screen, within } from "@testing-library/react";
import type { TextNodeData } from "../../../core/graph";
import { useWorkflowStore } from "../../projects";
import { nodeData, renderNodes } from "../testing/renderNodes";
import { makeNode } from "../../../test/builders";

const textNode = (id: string, over: Partial<TextNodeData> = {}) => makeNode(id, "TextNode", over);

const nodeView = (id: string) => document.querySelector<HTMLElement>(`.react-flow__node[data-id="${id}"]`)!;

function mockClipboard(write: (text: string) => Promise<void>) {
  const writeText = vi.fn(write);
  Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
  return writeText;
}

beforeEach(() => {
  mockClipboard(() => Promise.resolve());
});
afterEach(() => {
  vi.useRealTimers();
});

// Whole node views on a canvas: slow on a loaded machine, so a roomy time limit.
describe("TextNode", { timeout: 20_000 }, () => {
  it("switching to text mode cancels its run; switching back keeps the text and the message", () => {
    const handle = new AbortController();
    renderNodes([textNode("t1", { runState: "running", progress: 0.6, text: "old answer" })]);
    useWorkflowStore.getState().setNodeAbortController("t1", handle);

    fireEvent.click(screen.getByRole("switch", { name: "Switch to Text Input mode" }));
    expect(handle.signal.aborted).toBe(true);
    expect(nodeData("t1")).toMatchObject({ textInputMode: true, runState: "idle", progress: 0, errorMessage: "Cancelled by user" });
    // Text mode: an editor with the same text, no run controls.
    expect(screen.getByPlaceholderText("Type your text here...")).toHaveProperty("value", "old answer");
    expect(screen.queryByPlaceholderText("Describe what you want...")).toBeNull();

    fireEvent.click(screen.getByRole("switch", { name: "Switch to LLM mode" }));
    expect(nodeData("t1")).toMatchObject({ textInputMode: false, text: "old answer", errorMessage: "Cancelled by user" });
  });

  it("stores every keystroke at once and lights the outgoing edges 400 ms after the last", () => {
    vi.useFakeTimers();
    renderNodes(
      [textNode("t1", { textInputMode: true }), textNode("t2")],
      [{ id: "e1", source: "t1", target: "t2", targetHandle: "port:prompt", type: "output", data: { portType: "text" } }],
    );
    const editor = screen.getByPlaceholderText("Type your text here...");
    fireEvent.change(editor, { target: { value: "a" } });
    act(() => vi.advanceTimersByTime(300));
    fireEvent.change(editor, { target: { value: "ab" } });
    expect(nodeData("t1")).toMatchObject({ text: "ab" });
    act(() => vi.advanceTimersByTime(399));
    expect(useWorkflowStore.getState().edges[0]!.data?.pulse).toBeFalsy();
    act(() => vi.advanceTimersByTime(1));
    expect(useWorkflowStore.getState().edges[0]!.data?.pulse).toBe(true);
  });

  it("draws a bounded part of a huge result and the whole in the viewer, which keeps the canvas's keys and closes on Escape", async () => {
    const huge = `${"word ".repeat(2_000_000)}END`;
    renderNodes([{ ...textNode("t1", { text: huge }), selected: true }]);
    const output = screen.getByLabelText("Text output");
    expect(output.textContent!.length).toBeLessThan(50_000);
    expect(screen.getByText("2,000,001 words")).toBeTruthy();

    fireEvent.click(screen.getByRole("button", { name: "Fullscreen" }));
    const viewer = screen.getByRole("dialog");
    expect(within(viewer).getByText("LLM")).toBeTruthy();
    expect(viewer.querySelector(".large-text-scroll")).not.toBeNull();
    // Backspace in the viewer never deletes the selected node behind it.
    fireEvent.keyDown(document.activeElement ?? viewer, { key: "Backspace", code: "Backspace" });
    fireEvent.keyUp(document.activeElement ?? viewer, { key: "Backspace", code: "Backspace" });
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(nodeData("t1")).toBeDefined();
    fireEvent.keyDown(viewer, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("edits in the full-screen editor are stored without lighting the edges; Escape closes from the editor", () => {
    vi.useFakeTimers();
    renderNodes(
      [textNode("t1", { textInputMode: true, text: "draft" }), textNode("t2")],
      [{ id: "e1", source: "t1", target: "t2", targetHandle: "port:prompt", type: "output", data: { portType: "text" } }],
    );
    fireEvent.click(within(nodeView("t1")).getByRole("button", { name: "Fullscreen" }));
    const viewer = screen.getByRole("dialog");
    const editor = within(viewer).getByPlaceholderText("Type your text here...");
    expect(document.activeElement).toBe(editor);
    fireEvent.change(editor, { target: { value: "draft, edited" } });
    act(() => vi.advanceTimersByTime(1000));
    expect(nodeData("t1")).toMatchObject({ text: "draft, edited" });
    expect(useWorkflowStore.getState().edges[0]!.data?.pulse).toBeFalsy();
    fireEvent.keyDown(editor, { key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
    // The node's own field follows the edit made elsewhere.
    expect(within(nodeView("t1")).getByPlaceholderText("Type your text here...")).toHaveProperty("value", "draft, edited");
  });

  it.each([
    ["shows the check once the clipboard took the text", () => Promise.resolve(), true],
    ["shows nothing when the clipboard refused", () => Promise.reject(new Error("denied")), false],
  ])("copying %s", async (_name, write, confirmed) => {
    const writeText = mockClipboard(write);
    vi.spyOn(console, "warn").mockImplementation(() => {});
    renderNodes([textNode("t1", { text: "copy me" })]);
    fireEvent.click(screen.getByRole("button", { name: "Fullscreen" }));
    const copy = within(screen.getByRole("dialog")).getByRole("button", { name: "Copy" });
    fireEvent.click(copy);
    expect(copy.textContent).toBe("Copy");
    await act(async () => {});
    expect(writeText).toHaveBeenCalledWith("copy me");
    expect(copy.textContent).toBe(confirmed ? "Copied" : "Copy");
  });

  it("offers the copy and full-screen buttons only with text, and an empty state in LLM mode", () => {
    renderNodes([textNode("t1")]);
    expect(screen.getByText("Generated text appears here")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Copy to clipboard" })).toHaveProperty("disabled", true);
    expect(screen.getByRole("button", { name: "Fullscreen" })).toHaveProperty("disabled", true);
    expect(screen.queryByText(/ words$/)).toBeNull();
  });
});
