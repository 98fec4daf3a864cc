import type { NodeHandle } from "@xyflow/react";
import { describe, expect, it } from "vitest";
import { makeEdge, makeNode } from "../../test/builders";
import { withHandlesInUse } from "./handlesInUse";
import type { WorkflowNode } from "./types";

const handle = (type: "source" | "target", id: string | null, y = 0): NodeHandle =>
  ({ id, type, position: type === "source" ? "right" : "left", x: 0, y, width: 24, height: 24 }) as NodeHandle;
const withHandles = (id: string, handles: NodeHandle[]): WorkflowNode => ({ ...makeNode(id, "ImageNode"), handles });

describe("the handle places a node is saved with", () => {
  it("are those its edges attach to, an unnamed end taking the node's first of its type", () => {
    const nodes = [
      withHandles("a", [handle("source", null), handle("target", "port:prompt"), handle("target", "port:image_urls")]),
      withHandles("b", [handle("source", null), handle("target", "port:prompt"), handle("target", "port:image_urls", 36)]),
      withHandles("c", [handle("target", "port:first"), handle("target", "port:second")]),
      withHandles("lonely", [handle("source", null)]),
      makeNode("unmeasured", "ImageNode"),
    ];
    const edges = [
      makeEdge("a", "b", { targetHandle: "port:image_urls" }),
      makeEdge("b", "c", { targetHandle: null }),
    ];
    const saved = withHandlesInUse(nodes, edges);
    expect(saved.map((n) => n.handles?.map((h) => `${h.type}:${h.id}`))).toEqual([
      ["source:null"],
      ["source:null", "target:port:image_urls"],
      ["target:port:first"],
      [],
      undefined,
    ]);
    // The workflow itself keeps every place it measured.
    expect(nodes[0]!.handles).toHaveLength(3);
  });

  it("leaves the nodes as they are when every place is in use", () => {
    const nodes = [withHandles("a", [handle("source", null)]), withHandles("b", [handle("target", "port:prompt")])];
    expect(withHandlesInUse(nodes, [makeEdge("a", "b")])).toBe(nodes);
  });

  it("are worked out again for a node or an edge list that changed, and kept for the rest", () => {
    const nodes = [
      withHandles("a", [handle("source", null)]),
      withHandles("b", [handle("target", "port:prompt"), handle("target", "port:image_urls", 36)]),
      withHandles("c", [handle("target", "port:prompt"), handle("target", "port:image_urls", 36)]),
    ];
    const edges = [makeEdge("a", "b", { targetHandle: "port:prompt" }), makeEdge("a", "c", { targetHandle: "port:prompt" })];
    const first = withHandlesInUse(nodes, edges);
    const moved = [nodes[0]!, { ...nodes[1]!, position: { x: 40, y: 0 } }, nodes[2]!];
    const second = withHandlesInUse(moved, edges);
    expect(second[2]).toBe(first[2]);
    expect(second[1]).toMatchObject({ position: { x: 40, y: 0 }, handles: [handle("target", "port:prompt")] });
    // A new edge into a handle the last save left out: the handle is saved now.
    const connected = [...edges, makeEdge("a", "c", { id: "e2", targetHandle: "port:image_urls" })];
    expect(withHandlesInUse(moved, connected)[2]!.handles).toEqual(nodes[2]!.handles);
  });
});
