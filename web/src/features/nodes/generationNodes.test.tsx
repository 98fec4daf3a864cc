import { act, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { WorkflowEdge } from "../../core/graph";
import { useFakeFal } from "../../test/fakeFal";
import type { FakeIpc } from "../../test/fakeIpc";
import { useWorkflowStore } from "../projects";
import type { RunResult } from "../runs";
import { useSettingsStore } from "../settings";
import { useToastStore } from "../../ui";
import { nodeData, renderNodes, type FakeRunCalls } from "./testing/renderNodes";
import { makeNode } from "../../test/builders";

function fakeRunCalls() {
  const runs: { endpoint: string; input: Record<string, unknown>; settle(result: RunResult): void }[] = [];
  const calls: FakeRunCalls = {
    runModelEndpoint: (endpoint, input) =>
      new Promise((resolve) => runs.push({ endpoint, input, settle: resolve })),
    uploadLocalMedia: async (value) => value,
    autoSaveOutput: async () => undefined,
  };
  return { calls, runs };
}

// A whole canvas per test: slow on a busy machine, never a measure of speed.
vi.setConfig({ testTimeout: 30_000 });

// Schema imports that the nodes start go to the loopback fake, never out.
const fal = useFakeFal();
let ipc: FakeIpc;
beforeEach(() => {
  ipc = fal.ipc;
  ipc.handle("get_media_server_port", () => 4321);
  useSettingsStore.setState({ falApiKey: "key" });
  useToastStore.setState({ toasts: [] });
});
afterEach(() => {
  useSettingsStore.setState({ falApiKey: null });
});

const promptField = () => screen.getByRole("textbox", { name: "Prompt" });

describe("the prompt box", () => {
  it("Enter runs, Enter again cancels, Shift+Enter breaks the line, IME Enter does nothing", async () => {
    const { calls, runs } = fakeRunCalls();
    renderNodes([makeNode("n", "ImageNode", { inputs: { prompt: "a fox" } })], [], calls);
    const field = promptField();

    fireEvent.keyDown(field, { key: "Enter", isComposing: true });
    fireEvent.keyDown(field, { key: "Enter", keyCode: 229 });
    expect(runs).toHaveLength(0);

    fireEvent.keyDown(field, { key: "Enter" });
    await waitFor(() => expect(runs).toHaveLength(1));
    expect(nodeData("n").runState).toBe("running");

    fireEvent.keyDown(field, { key: "Enter" });
    expect(nodeData("n")).toMatchObject({ runState: "idle", errorMessage: "Cancelled by user" });
    expect(await screen.findByText("Cancelled by user")).toBeTruthy();

    await act(async () => runs[0]!.settle({ data: { image: { url: "https://cdn.test/late.png" } }, requestId: "r" }));
    expect(nodeData("n")).toMatchObject({ runState: "idle", lastOutputUrl: null });
  });

  it("without a key Enter does nothing and the run button is disabled", () => {
    useSettingsStore.setState({ falApiKey: null });
    const { calls, runs } = fakeRunCalls();
    renderNodes([makeNode("n", "ImageNode", { inputs: { prompt: "a fox" } })], [], calls);
    const event = fireEvent.keyDown(promptField(), { key: "Enter" });
    expect(event).toBe(false); // the line break was prevented
    expect(runs).toHaveLength(0);
    expect((screen.getByRole("button", { name: "Run" }) as HTMLButtonElement).disabled).toBe(true);
  });

  it("typing writes the prompt, and a wired text replaces the box with the Linked badge", async () => {
    renderNodes([makeNode("n", "VideoNode", { inputs: { prompt: "" } })]);
    await userEvent.type(promptField(), "hi");
    expect(nodeData("n").inputs).toEqual({ prompt: "hi" });

    act(() => {
      useWorkflowStore.getState().addNode(makeNode("t", "TextNode", { text: "line one\nline two", textInputMode: true }));
      useWorkflowStore.getState().addEdge({ id: "e", source: "t", target: "n", targetHandle: "port:prompt" } as WorkflowEdge);
    });
    expect(screen.queryByRole("textbox", { name: "Prompt" })).toBeNull();
    expect(screen.getByText("Linked")).toBeTruthy();
    expect(document.querySelector(".linked-prompt-value")?.getAttribute("title")).toBe("line one\nline two");

    act(() => useWorkflowStore.getState().updateNode("t", { text: "x".repeat(10 * 1024 * 1024) }));
    const badge = document.querySelector(".linked-prompt-value")!;
    expect(badge.textContent!.length).toBeLessThan(2100);
    expect(badge.getAttribute("title")!.length).toBeLessThan(2100);
  });

  it("Expand prompt opens the large editor, which writes the prompt and closes on Escape", async () => {
    const user = userEvent.setup();
    renderNodes([makeNode("n", "ImageNode", { inputs: { prompt: "a fox" } })]);
    await user.click(screen.getByRole("button", { name: "Expand prompt" }));
    const dialog = await screen.findByRole("dialog", { name: "Edit Prompt" });
    const field = within(dialog).getByRole("textbox", { name: "Prompt" });
    expect(document.activeElement).toBe(field);
    await user.type(field, " in snow");
    expect(nodeData("n").inputs).toMatchObject({ prompt: "a fox in snow" });
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("the prompt area shows for an image model with a prompt port, for a video node always", () => {
    renderNodes([
      makeNode("i", "ImageNode", { model: { provider: "fal", id: "someone/no-config" } }),
      makeNode("v", "VideoNode", { model: { provider: "fal", id: "someone/no-config" } }),
    ]);
    expect(screen.getAllByRole("textbox", { name: "Prompt" })).toHaveLength(1);
    expect(document.querySelector('[data-kind="VideoNode"] .prompt-field')).not.toBeNull();
  });
});

describe("the Image node", () => {
  it("right-click without output offers both items disabled", async () => {
    renderNodes([makeNode("n", "ImageNode", {})]);
    fireEvent.contextMenu(document.querySelector(".node-preview")!);
    const menu = await screen.findByRole("menu");
    for (const name of ["Copy Image", "View Fullscreen"]) {
      expect(within(menu).getByRole("menuitem", { name }).getAttribute("aria-disabled")).toBe("true");
    }
  });

  it("copies the saved file, and a failed copy shows the back end's text", async () => {
    ipc.handle("copy_image_to_clipboard", (args) => {
      if (args.filePath === "https://cdn.test/a.png") throw "File not found: https://cdn.test/a.png";
      return null;
    });
    renderNodes([
      makeNode("saved", "ImageNode", { lastOutputUrl: "/docs/a.png", lastSavedPath: "/docs/a.png" }),
      makeNode("unsaved", "ImageNode", { lastOutputUrl: "https://cdn.test/a.png" }),
    ]);
    const [saved, unsaved] = screen.getAllByRole("button", { name: "Copy to Clipboard" });
    fireEvent.click(saved!);
    fireEvent.click(unsaved!);
    await waitFor(() => expect(useToastStore.getState().toasts).toHaveLength(2));
    expect(ipc.callsTo("copy_image_to_clipboard")).toEqual([{ filePath: "/docs/a.png" }, { filePath: "https://cdn.test/a.png" }]);
    const toasts = useToastStore.getState().toasts.map(({ kind, title, description }) => ({ kind, title, description }));
    expect(toasts).toHaveLength(2);
    expect(toasts).toEqual(expect.arrayContaining([
      { kind: "success", title: "Copied to Clipboard", description: undefined },
      { kind: "error", title: "Copy Failed", description: "File not found: https://cdn.test/a.png" },
    ]));
  });

  it("the lightbox is a dialog that zooms on the wheel, keeps Backspace from the canvas and closes on Escape", async () => {
    renderNodes([{ ...makeNode("n", "ImageNode", { lastOutputUrl: "https://cdn.test/a.png" }), selected: true }]);
    fireEvent.click(screen.getByRole("button", { name: "Fullscreen" }));
    const dialog = await screen.findByRole("dialog");
    const image = within(dialog).getByAltText("Fullscreen preview");
    expect(image.getAttribute("src")).toBe("https://cdn.test/a.png");
    fireEvent.wheel(image, { deltaY: -100 });
    expect(within(dialog).getByText("110%")).toBeTruthy();
    // Keys typed in the dialog never reach the canvas: the selected node behind it stays.
    fireEvent.keyDown(document.activeElement ?? dialog, { key: "Backspace", code: "Backspace" });
    fireEvent.keyUp(document.activeElement ?? dialog, { key: "Backspace", code: "Backspace" });
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    expect(nodeData("n")).toBeDefined();
    fireEvent.keyDown(document.activeElement ?? dialog, { key: "Escape" });
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
  });

  it("a stored output that is not a loadable address is not loaded", () => {
    renderNodes([makeNode("n", "ImageNode", { lastOutputUrl: "javascript:alert(1)//.png" })]);
    expect(screen.queryByAltText("Generated output")).toBeNull();
  });

  it("shows at most four reference thumbnails", () => {
    const sources = [1, 2, 3, 4, 5, 6].map((i) => makeNode(`s${i}`, "ImageNode", { lastOutputUrl: `https://cdn.test/${i}.png` }));
    const edges = sources.map((s) => ({ id: `e-${s.id}`, source: s.id, target: "n", targetHandle: "port:image_urls" }) as WorkflowEdge);
    renderNodes([makeNode("n", "ImageNode", {}), ...sources], edges);
    const target = document.querySelector('[data-id="n"]') as HTMLElement;
    expect(within(target).getAllByAltText(/^Reference \d$/).map((img) => img.getAttribute("alt"))).toEqual([
      "Reference 1",
      "Reference 2",
      "Reference 3",
      "Reference 4",
    ]);
  });
});

describe("the Video node", () => {
  it("plays the service URL, then the saved file through the media server, shown paused", async () => {
    renderNodes([makeNode("v", "VideoNode", { lastOutputUrl: "https://cdn.test/v.mp4" })]);
    const video = () => document.querySelector('[data-id="v"] video.preview-result') as HTMLVideoElement;
    expect(video().getAttribute("src")).toBe("https://cdn.test/v.mp4");
    act(() => {
      video().dispatchEvent(new Event("play"));
    });
    expect(screen.getByRole("button", { name: "Pause" })).toBeTruthy();

    act(() => useWorkflowStore.getState().updateNode("v", { lastOutputUrl: "/docs/Outputs/v.mp4", lastSavedPath: "/docs/Outputs/v.mp4" }));
    await waitFor(() => expect(video().getAttribute("src")).toBe("http://127.0.0.1:4321/%2Fdocs%2FOutputs%2Fv.mp4"));
    expect(await screen.findByRole("button", { name: "Play" })).toBeTruthy();
    expect(screen.getByRole("img", { name: "Saved" })).toBeTruthy();
  });
});

describe("the model menu", () => {
  it("switching to a model without the image port removes those edges and keeps the prompt", async () => {
    const edges = [
      { id: "img", source: "s", target: "n", targetHandle: "port:image_urls" },
      { id: "txt", source: "t", target: "n", targetHandle: "port:prompt" },
    ] as WorkflowEdge[];
    renderNodes(
      [
        makeNode("n", "ImageNode", { inputs: { prompt: "keep me" } }),
        makeNode("s", "ImageNode", {}),
        makeNode("t", "TextNode", {}),
      ],
      edges,
    );
    const target = document.querySelector('[data-id="n"]') as HTMLElement;
    await userEvent.click(within(target).getByRole("button", { name: "Model" }));
    await userEvent.click(await screen.findByRole("menuitemradio", { name: /Grok Imagine Image/ }));
    expect(useWorkflowStore.getState().edges.map((e) => e.id)).toEqual(["txt"]);
    expect(nodeData("n")).toMatchObject({ model: { provider: "fal", id: "xai/grok-imagine-image" }, inputs: { prompt: "keep me" } });
  });

  it("opens from the keyboard on a node the pointer never reached, and gives focus back on Escape", async () => {
    const user = userEvent.setup();
    renderNodes([makeNode("n", "ImageNode", {})]);
    act(() => screen.getByRole("button", { name: "Model" }).focus());
    // Focus stays on the trigger while the menu machinery mounts behind it.
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Model" }));
    await user.keyboard("{ArrowDown}");
    const menu = await screen.findByRole("menu");
    expect(menu.contains(document.activeElement)).toBe(true);
    expect(within(menu).getByRole("menuitemradio", { name: /Nano Banana Pro/ }).getAttribute("aria-checked")).toBe("true");
    await user.keyboard("{Escape}");
    await waitFor(() => expect(screen.queryByRole("menu")).toBeNull());
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Model" }));
  });

  it("Browse Fal Models opens the model browser for the node's kind", async () => {
    renderNodes([makeNode("v", "VideoNode", {})]);
    await userEvent.click(screen.getByRole("button", { name: "Model" }));
    await userEvent.click(await screen.findByRole("menuitem", { name: "Browse Fal Models" }));
    expect(await screen.findByRole("dialog", { name: "Browse Fal Video Models" })).toBeTruthy();
  });
});

describe("stored nodes the views cannot draw", () => {
  it("an unknown kind and a node without a model show the unsupported box; the rest draws", () => {
    renderNodes([
      makeNode("future", "HologramNode", { title: "From a newer version" }),
      makeNode("broken", "ImageNode", { model: undefined }),
      makeNode("ok", "VideoNode", {}),
    ]);
    expect(screen.getAllByRole("group", { name: "unsupported node" })).toHaveLength(2);
    expect(screen.getByText("HologramNode")).toBeTruthy();
    expect(document.querySelector('[data-kind="VideoNode"]')).not.toBeNull();
    expect(useWorkflowStore.getState().nodes.map((n) => n.type)).toEqual(["HologramNode", "ImageNode", "VideoNode"]);
  });

  it("members of the wrong type are drawn at their defaults and stay stored as they were", () => {
    const odd = { title: 5, inputs: "oops", progress: "half", runState: "dreaming", lastOutputUrl: 7 };
    renderNodes([makeNode("odd", "ImageNode", odd)]);
    const node = document.querySelector('[data-id="odd"]') as HTMLElement;
    expect(within(node).getByText("Image")).toBeTruthy();
    expect(within(node).getByRole("textbox", { name: "Prompt" })).toBeTruthy();
    expect(nodeData("odd")).toMatchObject(odd);
  });
});
