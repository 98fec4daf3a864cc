import { describe, expect, it } from "vitest";
import { minimapFrame, nodeRect, nodeShapes, viewRect, type MinimapNode } from "./minimapDrawing";

const node = (type: string, x: number, y: number, extra: Partial<MinimapNode> = {}): MinimapNode => ({
  type,
  position: { x, y },
  measured: { width: 100, height: 50 },
  ...extra,
});
const subpaths = (d: string) => d.split("M").length - 1;

describe("minimap drawing", () => {
  it.each([
    ["a measured node", node("ImageNode", 10, 20), { x: 10, y: 20, width: 100, height: 50 }],
    ["a size given on the node", node("ImageNode", 0, 0, { measured: undefined, width: 30, height: 40 }), { x: 0, y: 0, width: 30, height: 40 }],
    ["a node drawn from its saved size", node("ImageNode", 0, 0, { measured: undefined, initialWidth: 30, initialHeight: 40 }), { x: 0, y: 0, width: 30, height: 40 }],
    ["a node not measured yet", node("ImageNode", 0, 0, { measured: undefined }), null],
    ["a hidden node", node("ImageNode", 0, 0, { hidden: true }), null],
  ])("%s", (_, given, rect) => {
    expect(nodeRect(given)).toEqual(rect);
  });

  it("draws each colour as one path, unknown kinds in grey, and covers every drawn node", () => {
    const { shapes, bounds } = nodeShapes([
      node("ImageNode", 0, 0),
      node("TextNode", 300, 100),
      node("ImageNode", -50, 400),
      node("MediaUploadNode", 200, 0),
      node("VideoNode", 900, 900, { measured: undefined }),
    ]);
    expect(shapes.map((s) => [s.color, subpaths(s.d)])).toEqual([
      ["#8b5cf6", 2],
      ["#3b82f6", 1],
      ["#52525b", 1],
    ]);
    expect(bounds).toEqual({ x: -50, y: 0, width: 450, height: 450 });
    expect(nodeShapes([])).toEqual({ shapes: [], bounds: null });
  });

  it("fits nodes and view into the map with a margin and cuts the view out of the mask", () => {
    const view = viewRect([-100, -50, 2], 200, 150); // the view at (50, 25), 100 × 75 graph units
    expect(view).toEqual({ x: 50, y: 25, width: 100, height: 75 });
    // Nodes over 400 × 300 at the 200 × 150 map: scale 2, margin 5 map pixels = 10 units.
    const { viewBox, mask } = minimapFrame({ x: 0, y: 0, width: 400, height: 300 }, view);
    expect(viewBox).toBe("-10 -10 420 320");
    expect(mask).toBe("M-20,-20h440v340h-440zM50,25h100v75h-100z");
    // No nodes: the view alone fills the map.
    expect(minimapFrame(null, view).viewBox).toBe("47.5 22.5 105 80");
  });

  it("keeps a wide graph centred vertically", () => {
    const { viewBox } = minimapFrame({ x: 0, y: 0, width: 800, height: 100 }, { x: 0, y: 0, width: 10, height: 10 });
    expect(viewBox).toBe("-20 -270 840 640");
  });
});
