import { act } from "@testing-library/react";
import { beforeEach, expect, it, vi } from "vitest";
import { useFakeFal } from "../../../test/fakeFal";
import { makeNode } from "../../../test/builders";
import { useWorkflowStore } from "../../projects";
import { renderNodes } from "../testing/renderNodes";

// Each re-measure the canvas is asked for passes over the whole graph: a large workflow mounts
// hundreds of nodes as it opens, so only a change of a node's ports may ask for one.
const measure = vi.hoisted(() => vi.fn());
vi.mock("@xyflow/react", async (original) => ({
  ...(await original<typeof import("@xyflow/react")>()),
  useUpdateNodeInternals: () => measure,
}));

vi.setConfig({ testTimeout: 30_000 });
const fal = useFakeFal();
beforeEach(() => {
  fal.ipc.handle("get_media_server_port", () => 4321);
  measure.mockClear();
});

it("a mounted node asks for no re-measure; switching to a model with other ports asks once", () => {
  renderNodes([makeNode("n", "ImageNode", { model: { provider: "fal", id: "fal-ai/nano-banana-pro" } }), makeNode("t", "TextNode", {})]);
  expect(measure).not.toHaveBeenCalled();

  act(() => useWorkflowStore.getState().updateNode("n", { title: "Renamed" }));
  expect(measure).not.toHaveBeenCalled();

  act(() => useWorkflowStore.getState().updateNode("n", { model: { provider: "fal", id: "xai/grok-imagine-image" } }));
  expect(measure.mock.calls).toEqual([["n"]]);
});
