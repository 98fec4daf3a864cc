import { describe, expect, it } from "vitest";
import { edgesInto, itemsById } from "./graphIndex";

describe("graph index", () => {
  const edges = [
    { id: "e1", source: "a", target: "b" },
    { id: "e2", source: "c", target: "b" },
    { id: "e3", source: "b", target: "d" },
  ];

  it("lists the edges into a node in list order, none for an unwired node", () => {
    expect(edgesInto(edges, "b").map((e) => e.id)).toEqual(["e1", "e2"]);
    expect(edgesInto(edges, "a")).toEqual([]);
  });

  it("follows a new list: an edit replaces the array and the answer with it", () => {
    expect(edgesInto(edges, "d").map((e) => e.id)).toEqual(["e3"]);
    const edited = [...edges.slice(0, 2), { id: "e4", source: "a", target: "d" }];
    expect(edgesInto(edited, "d").map((e) => e.id)).toEqual(["e4"]);
  });

  it("finds the first of a repeated id, as a scan of the list would", () => {
    const nodes = [{ id: "x", n: 1 }, { id: "y", n: 2 }, { id: "x", n: 3 }];
    expect(itemsById(nodes).get("x")?.n).toBe(1);
    expect(itemsById(nodes).get("z")).toBeUndefined();
  });
});
