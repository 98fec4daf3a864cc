import { describe, expect, it } from "vitest";
import { initialNodeData, type NodeData } from "../../core/graph";
import { menuCorner } from "./AddNodeMenu";
import { readGenerationPayload } from "../gallery";
import { dropMediaKind, dropMimeType } from "./dropPayload";
import { edgeColor, sourceKindColor } from "./edgeColors";
import { filterPalette } from "./palette";
import { isKeyForPage, shortcutFor, type KeyPress } from "./shortcuts";
import { wheelViewport } from "./wheel";
import { parseZoomText } from "./zoomField";

describe("add-node menu placement", () => {
  const menu = { width: 180, height: 220 };
  const area = { width: 1280, height: 800 };
  it.each([
    ["where the wire was dropped when it fits", { x: 500, y: 300 }, { x: 500, y: 300 }],
    ["moved up to stay above the window's bottom", { x: 500, y: 780 }, { x: 500, y: 580 }],
    ["moved left to stay inside the right edge", { x: 1200, y: 300 }, { x: 1100, y: 300 }],
    ["never past the top-left corner", { x: -5, y: -5 }, { x: 0, y: 0 }],
  ])("%s", (_name, point, corner) => {
    expect(menuCorner(point, menu, area)).toEqual(corner);
  });
});

const drop = (items: Record<string, string>) => ({
  types: Object.keys(items),
  getData: (type: string) => items[type] ?? "",
});
const record = { id: "g1", filePath: "/home/u/Documents/Tessaloom/Outputs/a.MOV", mediaType: "video" };

describe("drop payload", () => {
  it.each([
    ["the typed form", { "application/tessaloom-generation": JSON.stringify(record) }, record],
    ["the prefixed text form", { "text/plain": `tessaloom-generation:${JSON.stringify(record)}` }, record],
    ["a broken typed form, even with a good text form", { "application/tessaloom-generation": "{", "text/plain": `tessaloom-generation:${JSON.stringify(record)}` }, undefined],
    ["text without the prefix", { "text/plain": JSON.stringify(record) }, undefined],
    ["prefixed text that does not parse", { "text/plain": "tessaloom-generation:nope" }, undefined],
    ["JSON that names no file", { "application/tessaloom-generation": JSON.stringify({ id: "g1" }) }, undefined],
    ["no data", {}, undefined],
  ])("%s", (_name, items, expected) => {
    const read = readGenerationPayload(drop(items));
    if (expected) expect(read).toMatchObject(expected);
    else expect(read).toBeUndefined();
  });

  it.each([
    ["a.png", "image", "image/png"],
    ["a.JPG", "image", "image/jpeg"],
    ["a.jpeg", "image", "image/jpeg"],
    ["a.webp", "image", "image/webp"],
    ["a.gif", "image", "image/gif"],
    ["C:\\out\\clip.MOV", "video", "video/quicktime"],
    ["a.webm", "video", "video/webm"],
    ["a.mp4", "video", "video/mp4"],
    ["a.mp3", "audio", "audio/mpeg"],
    ["a.wav", "audio", "audio/wav"],
    ["a.ogg", "audio", "audio/ogg"],
    ["a.flac", "audio", "audio/flac"],
    ["a.bin", "video", "video/mp4"],
    ["a.bin", "audio", "audio/mpeg"],
    ["noextension", "image", "image/png"],
  ] as const)("%s (%s) is %s", (path, kind, mime) => {
    expect(dropMimeType(path, kind)).toBe(mime);
  });

  it("names the media kind", () => {
    expect([dropMediaKind("video"), dropMediaKind("audio"), dropMediaKind("image"), dropMediaKind("other")]).toEqual([
      "video",
      "audio",
      "image",
      "image",
    ]);
  });
});

describe("wheel", () => {
  const at = { x: 100, y: 50 };
  const wheel = (deltaY: number, keys: Partial<Record<"ctrlKey" | "metaKey" | "shiftKey", boolean>> = {}) => ({
    deltaY,
    ctrlKey: false,
    metaKey: false,
    shiftKey: false,
    ...keys,
  });
  it.each([
    ["plain: vertical pan", wheel(100), { x: 10, y: -80, zoom: 1 }],
    ["Shift: horizontal pan", wheel(100, { shiftKey: true }), { x: -90, y: 20, zoom: 1 }],
    ["Meta down: 0.9 about the pointer", wheel(100, { metaKey: true }), { x: 19, y: 23, zoom: 0.9 }],
    ["Ctrl up: 1.1 about the pointer", wheel(-100, { ctrlKey: true }), { x: 1, y: 17, zoom: 1.1 }],
  ])("%s", (_name, input, expected) => {
    const next = wheelViewport({ x: 10, y: 20, zoom: 1 }, input, at);
    expect(next.x).toBeCloseTo(expected.x);
    expect(next.y).toBeCloseTo(expected.y);
    expect(next.zoom).toBeCloseTo(expected.zoom);
  });

  it("keeps the canvas point under the pointer and stops at the zoom limits", () => {
    const before = { x: 30, y: -40, zoom: 1 };
    const next = wheelViewport(before, wheel(1, { ctrlKey: true }), at);
    expect((at.x - next.x) / next.zoom).toBeCloseTo((at.x - before.x) / before.zoom);
    expect(wheelViewport({ x: 5, y: 6, zoom: 2 }, wheel(-1, { metaKey: true }), at)).toEqual({ x: 5, y: 6, zoom: 2 });
    expect(wheelViewport({ x: 5, y: 6, zoom: 0.1 }, wheel(1, { ctrlKey: true }), at).zoom).toBe(0.1);
  });
});

describe("key table", () => {
  const press = (key: string, extra: Partial<KeyPress> = {}): KeyPress => ({
    key,
    code: key === " " ? "Space" : `Key${key.toUpperCase()}`,
    repeat: false,
    ctrlKey: false,
    metaKey: false,
    altKey: false,
    shiftKey: false,
    ...extra,
  });
  it.each([
    [press(" "), { type: "spaceDown" }, false],
    [press(" ", { repeat: true }), undefined, false],
    [press("z", { ctrlKey: true }), { type: "undo" }, true],
    [press("z", { metaKey: true }), { type: "undo" }, true],
    [press("Z", { ctrlKey: true, shiftKey: true }), { type: "redo" }, true],
    [press("y", { ctrlKey: true }), { type: "redo" }, true],
    [press("a", { ctrlKey: true }), { type: "selectAll" }, true],
    [press("d", { ctrlKey: true }), { type: "duplicate" }, true],
    [press("D", { metaKey: true, shiftKey: true }), { type: "duplicate" }, true],
    [press("i", { ctrlKey: true }), undefined, false],
    [press("i", { altKey: true }), undefined, false],
    [press("f"), { type: "fitView" }, false],
    [press("F", { shiftKey: true }), { type: "fitView" }, false],
    [press("i"), { type: "addNode", kind: "ImageNode" }, false],
    [press("V"), { type: "addNode", kind: "VideoNode" }, false],
    [press("t"), { type: "addNode", kind: "TextNode" }, false],
    [press("a"), { type: "addNode", kind: "AudioNode" }, false],
    [press("u"), { type: "addNode", kind: "MediaUploadNode" }, false],
    [press("x"), undefined, false],
    [press("Delete"), undefined, false],
  ])("%j", (keyPress, action, prevented) => {
    const shortcut = shortcutFor(keyPress);
    expect(shortcut?.action).toEqual(action);
    expect(shortcut?.preventDefault ?? false).toBe(prevented);
  });

  it("leaves keys to text boxes, open menus and open dialogs", () => {
    document.body.innerHTML =
      '<input id="i" type="checkbox"><textarea id="t"></textarea><div id="d" tabindex="0"></div><div id="e" contenteditable="true"></div>' +
      '<div role="menu"><div id="m" role="menuitem" tabindex="-1"></div></div>';
    const el = (id: string) => document.getElementById(id);
    expect(isKeyForPage(el("i"), document)).toBe(false);
    expect(isKeyForPage(el("t"), document)).toBe(false);
    expect(isKeyForPage(el("m"), document)).toBe(false);
    expect(isKeyForPage(el("d"), document)).toBe(true);
    expect(isKeyForPage(window, document)).toBe(true);
    document.body.insertAdjacentHTML("beforeend", '<div role="dialog"></div>');
    expect(isKeyForPage(el("d"), document)).toBe(false);
    document.body.innerHTML = "";
  });
});

describe("zoom field", () => {
  it.each([
    ["150", 1.5],
    [" 10 ", 0.1],
    ["200", 2],
    ["1", undefined],
    ["201", undefined],
    ["15.5", undefined],
    ["-50", undefined],
    ["abc", undefined],
    ["", undefined],
  ])("%j gives %s", (text, zoom) => {
    expect(parseZoomText(text)).toBe(zoom);
  });
});

describe("palette search", () => {
  const shown = (q: string) => {
    const m = filterPalette(q);
    return { generate: m.generate.map((e) => e.label), input: m.input.map((e) => e.label), toolbox: m.toolbox.map((e) => e.label) };
  };
  it.each([
    ["", { generate: ["Image", "Video", "Text", "Audio"], input: ["Media Upload"], toolbox: ["Import Model from Fal"] }],
    ["u", { generate: ["Audio"], input: ["Media Upload"], toolbox: [] }],
    // "Upload images, video, or audio" holds the word too.
    ["  AUDIO ", { generate: ["Audio"], input: ["Media Upload"], toolbox: [] }],
    ["i", { generate: ["Image", "Video", "Text", "Audio"], input: ["Media Upload"], toolbox: ["Import Model from Fal"] }],
    ["llm", { generate: ["Text"], input: [], toolbox: [] }],
    ["import", { generate: [], input: [], toolbox: ["Import Model from Fal"] }],
    ["xyz", { generate: [], input: [], toolbox: [] }],
  ])("%j", (q, expected) => {
    expect(shown(q)).toEqual(expected);
  });
});

describe("edge colours", () => {
  const upload = (outputType: "audio" | "video" | "image") => ({ ...initialNodeData("MediaUploadNode"), outputType }) as NodeData;
  it.each([
    ["images", undefined, "#8b5cf6"],
    ["text", upload("video"), "#3b82f6"],
    [null, upload("audio"), "#f97316"],
    [undefined, initialNodeData("VideoNode"), "#10b981"],
    ["media", initialNodeData("TextNode"), "#3b82f6"],
    [null, undefined, "#52525b"],
  ] as const)("port %s from %j is %s", (portType, source, color) => {
    expect(edgeColor(portType, source)).toBe(color);
  });
  it("a media upload without an output type is drawn as an image source", () => {
    expect(sourceKindColor({ ...initialNodeData("MediaUploadNode"), outputType: undefined } as unknown as NodeData)).toBe("#8b5cf6");
  });
});
