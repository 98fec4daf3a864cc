import { describe, expect, it } from "vitest";
import { initialNodeData } from "./nodeData";
import { repairStoredGraph, repairViewport } from "./storedGraph";

describe("repairStoredGraph", () => {
  it("opens a malformed stored graph with defaults and keeps what it can read", () => {
    const stored = [
      { id: "ImageNode-1", type: "ImageNode", position: { x: "1", y: null }, data: { title: "Image", progress: 0.4 } },
      { type: "VideoNode", position: { x: 5, y: 6 } },
      { id: "ImageNode-1", type: "TextNode", position: { x: 1, y: 2 }, data: "broken" },
      { id: "Other-1", type: "FutureNode", position: { x: 0, y: 0 }, data: { custom: 1 } },
      null,
      "text",
    ];
    const edges = [
      { id: "e1", source: "ImageNode-1", target: "Other-1" },
      { id: "e1", source: "Other-1", target: "ImageNode-1", data: { portType: "text" } },
      { id: "e2", source: "ImageNode-1", target: "Gone-1" },
      { source: 3, target: "ImageNode-1" },
    ];
    const { nodes, edges: repaired } = repairStoredGraph(stored, edges, 500);
    expect(nodes).toHaveLength(4);
    expect(nodes[0]).toMatchObject({ id: "ImageNode-1", position: { x: 0, y: 0 } });
    expect(nodes[0]!.data).toMatchObject({ kind: "ImageNode", progress: 0.4, runState: "idle" });
    expect(nodes[1]!.id).toBe("VideoNode-500");
    expect(nodes[1]!.data.kind).toBe("VideoNode");
    expect(nodes[2]!.id).toBe("TextNode-500");
    expect(nodes[2]!.data).toEqual(initialNodeData("TextNode"));
    expect(nodes[3]).toMatchObject({ id: "Other-1", type: "FutureNode", data: { custom: 1 } });
    expect(repaired.map((e) => e.id)).toEqual(["e1", "e-Other-1-ImageNode-1-500"]);
    expect(repaired[0]!.data).toEqual({ portType: null });
  });

  const handle = { id: "port:prompt", type: "target", position: "left", x: -30, y: 34, width: 12, height: 12 };
  it.each([
    ["a sound measure", { width: 300, height: 420 }, [handle, { ...handle, id: null, type: "source", position: "right" }], true, true],
    ["a size that is text", { width: "300", height: 420 }, [handle], false, true],
    ["handles that are no list", { width: 300, height: 420 }, { 0: handle }, true, false],
    ["a handle on no side", { width: 300, height: 420 }, [{ ...handle, position: "middle" }], true, false],
    ["a handle at no place", { width: 300, height: 420 }, [{ ...handle, x: null }], true, false],
  ])("keeps %s only where it is sound", (_case, measured, handles, keepsSize, keepsHandles) => {
    const [node] = repairStoredGraph([{ id: "n", type: "ImageNode", position: { x: 0, y: 0 }, measured, handles }], [], 0).nodes;
    expect(node!.measured).toEqual(keepsSize ? measured : undefined);
    expect(node!.handles).toEqual(keepsHandles ? handles : undefined);
  });

  it("reads non-lists as empty", () => {
    expect(repairStoredGraph(undefined, { a: 1 }, 0)).toEqual({ nodes: [], edges: [] });
  });

  it.each([
    [undefined, { x: 0, y: 0, zoom: 1 }],
    [{ x: Number.NaN, y: 4, zoom: 0 }, { x: 0, y: 4, zoom: 1 }],
    [{ x: 1, y: 2, zoom: 5 }, { x: 1, y: 2, zoom: 2 }],
    [{ x: 1, y: 2, zoom: "1" }, { x: 1, y: 2, zoom: 1 }],
    [{ x: Infinity, y: 2, zoom: 0.5 }, { x: 0, y: 2, zoom: 0.5 }],
  ])("viewport %j opens as %j", (stored, expected) => {
    expect(repairViewport(stored)).toEqual(expected);
  });
});
