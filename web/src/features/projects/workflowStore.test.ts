import { beforeEach, describe, expect, it } from "vitest";
import { createWorkflowState, useWorkflowStore } from "./workflowStore";
import type { WorkflowEdge } from "../../core/graph/types";
import { makeEdge, makeNode } from "../../test/builders";

const store = () => useWorkflowStore.getState();

beforeEach(() => useWorkflowStore.setState(createWorkflowState()));

describe("WorkflowStore", () => {
  it("patches one node's data one level deep and ignores unknown ids", () => {
    store().setNodes([makeNode("a"), makeNode("b")]);
    const before = store().nodes;
    store().updateNode("a", { runState: "running", progress: 0.5 });
    expect(store().nodes[0]!.data).toMatchObject({ runState: "running", progress: 0.5, title: "Image" });
    expect(store().nodes[1]).toBe(before[1]);
    const after = store().nodes;
    store().updateNode("missing", { progress: 1 });
    expect(store().nodes).toBe(after);
  });

  it("cancels a run: signals and drops the handle, and marks the node idle even without one", () => {
    store().setNodes([makeNode("a"), makeNode("b")]);
    const controller = new AbortController();
    store().setNodeAbortController("a", controller);
    store().cancelNodeRun("a");
    expect(controller.signal.aborted).toBe(true);
    expect(store().abortControllers).toEqual({});
    store().cancelNodeRun("b");
    for (const n of store().nodes) {
      expect(n.data).toMatchObject({ runState: "idle", progress: 0, errorMessage: "Cancelled by user" });
    }
  });

  it("turns the highlight of the edges leaving a node on and off, keeping their port type", () => {
    store().setEdges([makeEdge("a", "b"), makeEdge("c", "b")]);
    store().setEdgePulse("a", true);
    expect(store().edges.map((e) => e.data?.pulse)).toEqual([true, undefined]);
    store().setEdgePulse("a", false);
    expect(store().edges.map((e) => e.data?.pulse)).toEqual([false, undefined]);
    expect(store().edges[0]!.data?.portType).toBe("text");
  });

  it("removes edges into a node by handle, an absent handle counting as empty", () => {
    const noHandle: WorkflowEdge = { id: "x", source: "s", target: "n", type: "output" };
    store().setEdges([makeEdge("s", "n"), { ...makeEdge("s", "n"), id: "v", targetHandle: "port:video_url" }, noHandle, makeEdge("s", "m")]);
    store().removeEdgesForHandles("n", ["port:video_url", ""]);
    expect(store().edges.map((e) => e.id)).toEqual(["e-s-n", "e-s-m"]);
  });

  it("loads a workflow with repaired edges, a default viewport and no cancel handles", () => {
    const controller = new AbortController();
    store().setNodeAbortController("old", controller);
    const nodes = [makeNode("t", "TextNode"), makeNode("v", "VideoNode")];
    store().loadWorkflow("id-1", "Mine", nodes, [{ id: "e", source: "t", target: "v", targetHandle: "refs" }], null);
    expect(store()).toMatchObject({ id: "id-1", name: "Mine", viewport: { x: 0, y: 0, zoom: 1 }, abortControllers: {} });
    expect(store().nodes).toBe(nodes);
    expect(store().edges[0]).toMatchObject({ targetHandle: "port:prompt", data: { portType: "text" } });
    expect(controller.signal.aborted).toBe(false);
  });

  it("accepts lists and updaters", () => {
    store().setNodes([makeNode("a")]);
    store().addNode(makeNode("b"));
    store().setNodes((nodes) => nodes.filter((n) => n.id !== "a"));
    expect(store().nodes.map((n) => n.id)).toEqual(["b"]);
  });
});
