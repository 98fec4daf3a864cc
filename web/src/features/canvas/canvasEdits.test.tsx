// Every edit of the canvas page, made through the page's real handlers, against what it must do
// besides changing the graph: take an undo entry first or not, and make a saved project unsaved.
// The node-graph canvas is replaced by a stand-in that hands the page's handlers to the test.
import { act, fireEvent, screen } from "@testing-library/react";
import { Position, type ReactFlowProps } from "@xyflow/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { initialNodeData, type WorkflowEdge, type WorkflowNode } from "../../core/graph";
import type { ModelRef } from "../../core/models";
import { useProjectsStore, useWorkflowStore } from "../projects";
import { key, open, project } from "./canvasTestPage";

type Handlers = ReactFlowProps<WorkflowNode, WorkflowEdge>;
let canvas: Handlers = {};

vi.mock("@xyflow/react", async (original) => ({
  ...(await original<typeof import("@xyflow/react")>()),
  ReactFlow: (props: Handlers) => {
    canvas = props;
    return <div className="react-flow" />;
  },
}));

const chosenModel: ModelRef = { provider: "fal", id: "fal-ai/kling-video/o3/standard/text-to-video" };
vi.mock("../models", async (original) => ({
  ...(await original<typeof import("../models")>()),
  ModelBrowser: ({ open, onSelect }: { open: boolean; onSelect(ref: ModelRef): void }): ReactNode =>
    open ? <button onClick={() => onSelect(chosenModel)}>choose model</button> : null,
}));

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  delete (document as { elementFromPoint?: unknown }).elementFromPoint;
});

const imageNode: WorkflowNode = {
  id: "ImageNode-1",
  type: "ImageNode",
  position: { x: 0, y: 0 },
  data: initialNodeData("ImageNode"),
  selected: true,
};
const videoNode: WorkflowNode = { id: "VideoNode-2", type: "VideoNode", position: { x: 400, y: 0 }, data: initialNodeData("VideoNode") };
const wire: WorkflowEdge = {
  id: "e-1",
  source: "ImageNode-1",
  target: "VideoNode-2",
  targetHandle: "port:image_url",
  type: "output",
  data: { portType: "image" },
};

const call = (run: () => void) => act(run);
const pane = () => {
  const element = document.createElement("div");
  element.className = "react-flow__pane";
  // jsdom has no layout: the released pointer is over the pane.
  Object.defineProperty(document, "elementFromPoint", { configurable: true, value: () => element });
};
const dropWire = (fromHandle: { id: string; type: "source" | "target" }, fromNode = fromHandle.type === "target" ? videoNode : imageNode) =>
  call(() =>
    canvas.onConnectEnd!(new MouseEvent("mouseup", { clientX: 300, clientY: 200 }), {
      isValid: false,
      fromNode,
      fromHandle,
    } as never),
  );
/** A drawn selection rectangle over the wire's path, which the page's watcher finds on the next frame. */
async function drawRectangleOverWire() {
  const box = { left: 0, top: 0, right: 100, bottom: 100, width: 100, height: 100, x: 0, y: 0 } as DOMRect;
  const wrapper = document.querySelector(".canvas-wrapper")!;
  const path = document.createElementNS("http://www.w3.org/2000/svg", "path");
  path.setAttribute("class", "react-flow__edge-path");
  path.id = wire.id;
  path.getBoundingClientRect = () => box;
  wrapper.append(path);
  const rectangle = document.createElement("div");
  rectangle.className = "react-flow__selection";
  rectangle.getBoundingClientRect = () => box;
  await act(async () => void wrapper.append(rectangle));
  await act(async () => void vi.advanceTimersByTime(50));
  rectangle.remove();
  path.remove();
}

const edits: [string, () => void | Promise<void>, { snapshot: boolean; dirty: boolean }][] = [
  ["removing a node", () => call(() => canvas.onNodesChange!([{ type: "remove", id: "VideoNode-2" }])), { snapshot: true, dirty: true }],
  [
    "starting a node drag",
    () => call(() => canvas.onNodesChange!([{ type: "position", id: "ImageNode-1", position: { x: 5, y: 5 }, dragging: true }])),
    { snapshot: true, dirty: true },
  ],
  ["selecting a node", () => call(() => canvas.onNodesChange!([{ type: "select", id: "VideoNode-2", selected: true }])), { snapshot: false, dirty: true }],
  [
    "the canvas measuring a node",
    () => call(() => canvas.onNodesChange!([{ type: "dimensions", id: "VideoNode-2", dimensions: { width: 280, height: 300 } }])),
    { snapshot: false, dirty: false },
  ],
  ["removing an edge", () => call(() => canvas.onEdgesChange!([{ type: "remove", id: "e-1" }])), { snapshot: true, dirty: true }],
  ["selecting an edge", () => call(() => canvas.onEdgesChange!([{ type: "select", id: "e-1", selected: true }])), { snapshot: false, dirty: true }],
  [
    "a connection completed on a handle",
    () => call(() => canvas.onConnect!({ source: "VideoNode-2", target: "ImageNode-1", sourceHandle: null, targetHandle: "port:prompt" })),
    { snapshot: true, dirty: true },
  ],
  [
    "an input's wire dropped on the pane",
    () => {
      pane();
      dropWire({ id: "port:prompt", type: "target" });
    },
    { snapshot: false, dirty: true },
  ],
  [
    "an output's wire dropped on the pane, then a kind chosen",
    () => {
      pane();
      dropWire({ id: "output", type: "source" });
      fireEvent.click(screen.getByRole("menuitem", { name: "Video" }));
    },
    { snapshot: false, dirty: true },
  ],
  [
    "a node chosen in the palette",
    () => {
      fireEvent.click(screen.getByRole("button", { name: "Add Node" }));
      fireEvent.click(screen.getByText("Generate videos with AI"));
    },
    { snapshot: false, dirty: true },
  ],
  [
    "a model chosen in the model browser",
    async () => {
      await act(async () => void fireEvent.click(screen.getByRole("button", { name: "Add Node" })));
      fireEvent.click(screen.getByText("Import Model from Fal"));
      await act(async () => void fireEvent.click(screen.getByRole("button", { name: "choose model" })));
    },
    { snapshot: false, dirty: true },
  ],
  ["a node added by its key", () => key({ key: "t", code: "KeyT" }), { snapshot: true, dirty: true }],
  ["duplicating the selection", () => key({ key: "d", code: "KeyD", ctrlKey: true }), { snapshot: true, dirty: true }],
  ["selecting everything", () => key({ key: "a", code: "KeyA", ctrlKey: true }), { snapshot: false, dirty: true }],
  ["edges selected by the rectangle", drawRectangleOverWire, { snapshot: false, dirty: true }],
  [
    "a wheel step",
    () => call(() => void document.querySelector(".canvas-wrapper")!.dispatchEvent(new WheelEvent("wheel", { deltaY: 100, bubbles: true, cancelable: true }))),
    { snapshot: false, dirty: true },
  ],
  ["the end of a view change", () => call(() => canvas.onMoveEnd!(null, { x: 40, y: 0, zoom: 1 })), { snapshot: false, dirty: true }],
];

describe("every canvas edit takes its undo entry and marks the project as the page's rules say", () => {
  it.each(edits)("%s", async (_name, edit, expected) => {
    open([project("p1", "One", [imageNode, videoNode], { edges: [wire] })]);
    await act(async () => void vi.advanceTimersByTime(10));
    expect(screen.getByRole("status").textContent).toBe("Saved");
    const before = useWorkflowStore.getState();

    await edit();
    const after = useWorkflowStore.getState();
    expect(after.nodes !== before.nodes || after.edges !== before.edges || after.viewport !== before.viewport).toBe(true);
    expect(screen.getByRole("status").textContent).toBe(expected.dirty ? "Unsaved" : "Saved");

    // An undo entry is what Ctrl+Z puts back: the graph as it was before the edit.
    key({ key: "z", code: "KeyZ", ctrlKey: true });
    const undone = useWorkflowStore.getState();
    const restored = undone.nodes !== after.nodes || undone.edges !== after.edges;
    expect(restored).toBe(expected.snapshot);
    if (expected.snapshot) expect({ nodes: undone.nodes, edges: undone.edges }).toEqual({ nodes: before.nodes, edges: before.edges });
  });
});

describe("a node the canvas first draws from its saved measure", () => {
  const handles = [{ id: "port:prompt", type: "target" as const, position: Position.Left, x: -30, y: 34, width: 12, height: 12 }];
  const drawnFromSaved: WorkflowNode = { ...videoNode, measured: { width: 280, height: 300 }, handles };
  const foundAsSaved = () => canvas.onNodesChange!([{ type: "dimensions", id: "VideoNode-2", dimensions: { width: 280, height: 300 } }]);
  const video = () => useWorkflowStore.getState().nodes.find((n) => n.id === "VideoNode-2")!;
  const opened = async (...projects: Parameters<typeof open>[0]) => {
    open(projects);
    await act(async () => void vi.advanceTimersByTime(10));
  };

  it("has a measure that restates its saved size written after the frame, and any other at once", async () => {
    await opened(project("p1", "One", [imageNode, drawnFromSaved], { edges: [wire] }));
    const loaded = video();
    call(foundAsSaved);
    expect(video()).toBe(loaded);
    await act(async () => void vi.advanceTimersByTime(50));
    expect(video()).not.toBe(loaded);

    call(() => canvas.onNodesChange!([{ type: "dimensions", id: "VideoNode-2", dimensions: { width: 280, height: 320 } }]));
    expect(video().measured).toEqual({ width: 280, height: 320 });
  });

  it("has that measure written before a change that comes first", async () => {
    await opened(project("p1", "One", [imageNode, drawnFromSaved], { edges: [wire] }));
    const loaded = video();
    call(foundAsSaved);
    call(() => canvas.onNodesChange!([{ type: "select", id: "ImageNode-1", selected: false }]));
    expect(video()).not.toBe(loaded);
  });

  it("drops that measure when another workflow opens first, whose nodes may share its ids", async () => {
    const unmeasured = { ...videoNode };
    await opened(project("p1", "One", [imageNode, drawnFromSaved], { edges: [wire] }), project("p2", "Copy", [unmeasured]));
    call(foundAsSaved);
    call(() => useProjectsStore.getState().setActiveProjectId("p2"));
    await act(async () => void vi.advanceTimersByTime(50));
    expect(useWorkflowStore.getState().id).toBe("p2");
    expect(video().measured).toBeUndefined();
  });
});
