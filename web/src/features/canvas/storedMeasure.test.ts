import type { InternalNode, NodeChange } from "@xyflow/react";
import { Position } from "@xyflow/react";
import { describe, expect, it } from "vitest";
import type { WorkflowNode } from "../../core/graph";
import { makeNode } from "../../test/builders";
import { handlesFromBounds, hasStoredMeasure, nodeForCanvas, restatesSavedSizes, withMeasuredHandles } from "./storedMeasure";

const bounds: InternalNode["internals"]["handleBounds"] = {
  source: [{ id: null, nodeId: "a", type: "source", position: Position.Right, x: 300.04, y: 200, width: 14, height: 14 }],
  target: [{ id: "port:prompt", nodeId: "a", type: "target", position: Position.Left, x: -33.333, y: 33, width: 12, height: 12 }],
};
const saved = handlesFromBounds(bounds)!;

describe("a node's saved measure", () => {
  it("keeps the handle places the canvas measured, per measured node", () => {
    expect(saved).toEqual([
      { id: null, type: "source", position: "right", x: 300, y: 200, width: 14, height: 14 },
      { id: "port:prompt", type: "target", position: "left", x: -33.3, y: 33, width: 12, height: 12 },
    ]);
    const nodes = [makeNode("a", "ImageNode"), makeNode("b", "ImageNode")];
    const measured = withMeasuredHandles(nodes, [{ id: "a", type: "dimensions", dimensions: { width: 300, height: 420 } }], () => bounds);
    expect(measured[0]!.handles).toEqual(saved);
    expect(measured[1]).toBe(nodes[1]);
    // Selecting is no measure.
    expect(withMeasuredHandles(nodes, [{ id: "a", type: "select", selected: true }], () => bounds)).toBe(nodes);
  });

  it("is what the canvas draws a node from until it measures it in this view", () => {
    const node: WorkflowNode = { ...makeNode("a", "ImageNode"), measured: { width: 300, height: 420 }, handles: saved };
    expect(hasStoredMeasure(node)).toBe(true);

    const unmeasured = nodeForCanvas(node, false);
    // Left unmeasured, so the canvas measures it when it draws it; sized and placed meanwhile.
    expect(unmeasured.measured).toBeUndefined();
    expect(unmeasured).toMatchObject({ initialWidth: 300, initialHeight: 420, handles: saved });

    const measuredHere = nodeForCanvas(node, true);
    // Its own measure stands: the saved places would replace it whenever the node changes.
    expect(measuredHere.handles).toBeUndefined();
    expect(measuredHere.measured).toEqual({ width: 300, height: 420 });
  });

  it.each([
    ["no saved handles", { measured: { width: 300, height: 420 } }],
    ["no saved size", { handles: saved }],
    ["a zero size", { measured: { width: 0, height: 420 }, handles: saved }],
  ])("leaves the canvas to measure a node with %s", (_case, extra) => {
    const node = { ...makeNode("a", "ImageNode"), ...extra } as WorkflowNode;
    expect(hasStoredMeasure(node)).toBe(false);
    const drawn = nodeForCanvas(node, false);
    expect(drawn.handles).toBeUndefined();
    expect(drawn.initialWidth).toBeUndefined();
  });

  const savedNode: WorkflowNode = { ...makeNode("a", "ImageNode"), measured: { width: 300, height: 420 }, handles: saved };
  const size = (id: string, width: number, height = 420): NodeChange<WorkflowNode> => ({ id, type: "dimensions", dimensions: { width, height } });
  it.each([
    ["the saved size", [size("a", 300)], true],
    ["another size", [size("a", 301)], false],
    ["a size and a selection", [size("a", 300), { id: "a", type: "select", selected: true }], false],
    ["a resize", [{ ...size("a", 300), resizing: true }], false],
    ["a size set as attributes", [{ ...size("a", 300), setAttributes: true }], false],
    ["a node without a saved measure", [size("b", 300)], false],
    ["a node not in the graph", [size("c", 300)], false],
    ["nothing", [], false],
  ] as [string, NodeChange<WorkflowNode>[], boolean][])("takes %s as restating the saved measure: %s", (_case, changes, restates) => {
    expect(restatesSavedSizes(changes, [savedNode, { ...makeNode("b", "ImageNode"), measured: { width: 300, height: 420 } }])).toBe(restates);
  });
});
