import { describe, expect, it } from "vitest";
import type { WorkflowEdge, WorkflowNode } from "../../core/graph";
import { firstStage, nextStage, stagedGraph, STAGE_BATCH } from "./stagedMount";

// A row of 100 nodes 400 px apart, listed farthest first; the view (800 px wide from x = 0)
// shows n0 and n1.
const nodes = Array.from({ length: 100 }, (_, i) => ({ id: `n${i}`, type: "image", position: { x: i * 400, y: 0 }, data: {} }) as unknown as WorkflowNode).reverse();
const edge = (source: string, target: string) => ({ id: `${source}-${target}`, source, target }) as WorkflowEdge;
const edges = [edge("n1", "n50"), edge("n70", "n0"), edge("n60", "n61")];
const view = { x: 0, y: 0, zoom: 1 };
const screen = { width: 800, height: 600 };
const ids = (list: { id: string }[]) => list.map((n) => n.id);

const placed = () => false;
const measuring = () => true;

describe("a large workflow opening", () => {
  const first = firstStage(nodes, edges, view, screen, placed)!;

  it("hands the first frame the nodes in view and those their edges reach", () => {
    const { shownNodes, shownEdges } = stagedGraph(nodes, edges, first);
    expect(ids(shownNodes).sort()).toEqual(["n0", "n1", "n50", "n70"]);
    expect(ids(shownEdges)).toEqual(["n1-n50", "n70-n0"]);
  });

  it("then hands at once every node drawn from its saved measure", () => {
    expect(nextStage(first)).toBeNull();
  });

  it("hands nodes the canvas must draw to measure in batches, nearest the view first", () => {
    const second = nextStage(firstStage(nodes, edges, view, screen, measuring)!)!;
    const shown = ids(stagedGraph(nodes, edges, second).shownNodes);
    expect(shown).toHaveLength(4 + STAGE_BATCH);
    expect(shown).toContain("n2");
    expect(shown).not.toContain("n99");
    // 96 held: 40, then 40, then the last 16.
    const third = nextStage(second)!;
    expect(ids(stagedGraph(nodes, edges, third).shownNodes)).toHaveLength(4 + 2 * STAGE_BATCH);
    expect(nextStage(third)).toBeNull();
  });

  it("never holds back a node added while it opens", () => {
    const added = { ...nodes[99]!, id: "new" } as WorkflowNode;
    expect(ids(stagedGraph([...nodes, added], edges, first).shownNodes)).toContain("new");
  });

  it.each([
    ["a workflow small enough to hand at once", nodes.slice(0, 60), view],
    ["a view that shows every node", nodes, { x: 0, y: 0, zoom: 0.01 }],
  ])("hands %s in one go", (_name, list, viewport) => {
    expect(firstStage(list, edges, viewport, screen, measuring)).toBeNull();
  });
});
