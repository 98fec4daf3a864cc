import { describe, expect, it } from "vitest";
import { initialNodeData, type GenerationNodeData } from "../../core/graph";
import type { ModelRef } from "../../core/models";
import { planModelSwitch } from "./frame/switchNodeModel";
import { zoomAfterWheel, zoomLabel } from "./lightboxZoom";
import { isLoadableMedia } from "./mediaSource";


describe("lightbox zoom", () => {
  const steps = (count: number, deltaY: number) => {
    let zoom = 1;
    for (let i = 0; i < count; i++) zoom = zoomAfterWheel(zoom, deltaY);
    return zoom;
  };
  it("stops at 500 % and 25 %, and one step each way shows 99 %", () => {
    expect(steps(20, -1)).toBe(5);
    expect(steps(20, 1)).toBe(0.25);
    expect(zoomLabel(zoomAfterWheel(zoomAfterWheel(1, -1), 1))).toBe("99%");
    expect(zoomLabel(1)).toBeUndefined();
    expect(zoomLabel(steps(20, -1))).toBe("500%");
  });
});

describe("loadable stored media", () => {
  it.each([
    ["https://cdn.test/a.png", true],
    ["data:image/png;base64,AA", true],
    ["asset://localhost/%2Fa.png", true],
    ["/home/u/Documents/Tessaloom/Outputs/a.png", true],
    ["C:\\Users\\u\\a.png", true],
    ["javascript:alert(1)//.png", false],
    ["blob:tessaloom://localhost/1", false],
    ["a.png", false],
    ["", false],
  ])("%s -> %s", (value, expected) => {
    expect(isLoadableMedia(value)).toBe(expected);
  });
});

describe("switchNodeModel", () => {
  const fal = (id: string): ModelRef => ({ provider: "fal", id });
  const imageNode = (patch: Partial<GenerationNodeData>) => ({ ...initialNodeData("ImageNode"), ...patch }) as GenerationNodeData;

  it("drops the ports the new model lacks and keeps prompt and parameters", () => {
    const plan = planModelSwitch(imageNode({ inputs: { prompt: "fox", seed: 3 } }), "fal:xai/grok-imagine-image");
    expect(plan).toEqual({ model: fal("xai/grok-imagine-image"), inputs: { prompt: "fox", seed: 3 }, lostHandles: ["port:image_urls"] });
  });

  it("a model without a config loses every current port", () => {
    const plan = planModelSwitch(imageNode({}), "fal:someone/new-model");
    expect(plan?.lostHandles).toEqual(["port:prompt", "port:image_urls"]);
  });

  it("a value that does not parse changes nothing", () => {
    expect(planModelSwitch(imageNode({}), "  ")).toBeUndefined();
  });
});
