import { describe, expect, it } from "vitest";
import { duplicateSelection, newEdgeId, newNodeId, randomTag, selectAll } from "./edits";
import { makeEdge, makeNode } from "../../test/builders";

const node = (id: string, x = 0, selected = false) => makeNode(id, "ImageNode", {}, { position: { x, y: x }, selected });
const edge = (source: string, target: string) => makeEdge(source, target, { targetHandle: "port:image_urls", data: { portType: "image" } });

describe("ids", () => {
  it("moves the time part on until the id is free, keeping the format", () => {
    const nodes = [node("ImageNode-1000"), node("ImageNode-1001")];
    expect(newNodeId("ImageNode", 1000, nodes)).toBe("ImageNode-1002");
    expect(newNodeId("VideoNode", 1000, nodes)).toBe("VideoNode-1000");
    expect(newEdgeId("a", "b", 5, [edge("a", "b"), { ...edge("a", "b"), id: "e-a-b-5" }])).toBe("e-a-b-6");
  });

  it("random tags are four base-36 characters", () => {
    expect(randomTag(() => 0.5)).toMatch(/^[0-9a-z]{4}$/);
    expect(randomTag(() => 0)).toBe("0000");
  });
});

describe("duplicateSelection", () => {
  // a and b are selected and joined; c is not selected but joined to both.
  const graph = {
    nodes: [node("a", 0, true), node("b", 100, true), node("c", 200)],
    edges: [edge("a", "b"), edge("b", "c"), edge("c", "a")],
  };

  it("copies the selected nodes and only the edges between them", () => {
    const result = duplicateSelection(graph, 7000, () => 0.123456)!;
    const copies = result.nodes.slice(3);
    expect(result.nodes.slice(0, 3).map((n) => n.selected)).toEqual([false, false, false]);
    expect(copies.map((n) => [n.position, n.selected])).toEqual([
      [{ x: 40, y: 40 }, true],
      [{ x: 140, y: 140 }, true],
    ]);
    expect(copies[0]!.id).toMatch(/^ImageNode-7000-[0-9a-z]{4}$/);
    expect(new Set(result.nodes.map((n) => n.id)).size).toBe(5);
    const added = result.edges.slice(3);
    expect(added).toHaveLength(1);
    expect(added[0]).toMatchObject({ source: copies[0]!.id, target: copies[1]!.id, selected: false, targetHandle: "port:image_urls" });
    expect(added[0]!.id).toBe(`e-${copies[0]!.id}-${copies[1]!.id}-7000`);
    copies[0]!.data.progress = 0.5;
    expect(graph.nodes[0]!.data.progress).toBe(0);
  });

  it("does nothing without a selection", () => {
    expect(duplicateSelection({ nodes: [node("a")], edges: [] }, 1)).toBeUndefined();
  });

  it("select all marks every node and edge", () => {
    const all = selectAll(graph);
    expect([...all.nodes, ...all.edges].every((item) => item.selected)).toBe(true);
  });
});
