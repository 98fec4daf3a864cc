import { describe, expect, it } from "vitest";
import { initialNodeData, type GenerationNodeData } from "../../core/graph";
import type { ModelRef } from "../../core/models";
import { planModelSwitch } from "./frame/switchNodeModel";
import { zoomAfterWheel, zoomLabel } from "./lightboxZoom";
import { isLoadableMedia } from "./mediaSource";
import { localPathOf, mediaServerUrlOfPathFor, passThroughUrl } from "./mediaServerUrlRules";

describe("media server URLs", () => {
  const url = (value: string) => passThroughUrl(value) ?? mediaServerUrlOfPathFor(localPathOf(value), 4321);
  it.each([
    ["a web URL passes", "https://cdn.test/a.mp4", "https://cdn.test/a.mp4"],
    ["data, blob and asset pass", "blob:tessaloom://x", "blob:tessaloom://x"],
    ["prefixes are case-sensitive", "HTTPS://x", "http://127.0.0.1:4321/HTTPS%3A%2F%2Fx"],
    [
      "a Windows path is one segment",
      "C:\\Users\\user\\Documents\\Tessaloom\\Outputs\\a b.mp4",
      "http://127.0.0.1:4321/C%3A%5CUsers%5Cuser%5CDocuments%5CTessaloom%5COutputs%5Ca%20b.mp4",
    ],
    ["a POSIX path keeps the unreserved marks", "/home/u/it's (1)!*~.wav", "http://127.0.0.1:4321/%2Fhome%2Fu%2Fit's%20(1)!*~.wav"],
    ["file:// is decoded first", "file://C%3A%5Ca.mp3", "http://127.0.0.1:4321/C%3A%5Ca.mp3"],
    ["three slashes keep the leading slash", "file:///home/a.mp3", "http://127.0.0.1:4321/%2Fhome%2Fa.mp3"],
    ["an invalid escape stays undecoded", "file://100%", "http://127.0.0.1:4321/100%25"],
    ["non-ASCII as UTF-8 bytes", "/é.mp3", "http://127.0.0.1:4321/%2F%C3%A9.mp3"],
  ])("%s", (_name, value, expected) => {
    expect(url(value)).toBe(expected);
  });

  it("a path that is not valid text gives no URL", () => {
    expect(mediaServerUrlOfPathFor("/a\uD800.mp3", 1)).toBeUndefined();
  });
});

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
