import { describe, expect, it } from "vitest";
import type { NodeData, WorkflowEdge } from "../../core/graph";
import type { PortSpec } from "../../core/models";
import { textFromRunResult } from "./textResult";
import { collectUpstreamInputs, portKeyForHandle } from "./upstreamInputs";
import { extractVoiceId, isVoiceCloningModel } from "./voiceCapture";
import { makeNode } from "../../test/builders";

describe("extractVoiceId", () => {
  const nested = (depth: number): unknown => (depth === 0 ? { voice_id: "deep" } : { next: nested(depth - 1) });
  it.each([
    ["a text at the top", "voice-1", undefined],
    ["a number", 42, undefined],
    ["null", null, undefined],
    ["an object without any of the keys", { id: "x", custom_voice_id: "y", nested: { name: "n" } }, undefined],
    ["an empty voice_id gives way to a later key", { voice_id: "", speaker: "Ann" }, "Ann"],
    ["white space counts as a value", { voiceId: " " }, " "],
    ["the second list element", [{ other: 1 }, { voiceId: "v2" }], "v2"],
    ["a number under voice_id, then a nested id", { voice_id: 7, result: { voice_id: "nested" } }, "nested"],
    ["keys in their fixed order", { speaker: "s", voiceid: "lower" }, "lower"],
    ["a run result searched through data", { data: { custom_voice: { speaker_id: "sp" } }, requestId: "r" }, "sp"],
    ["a very deep value is not searched", nested(5000), undefined],
  ])("%s", (_name, value, expected) => {
    expect(extractVoiceId(value)).toBe(expected);
  });

  it("voice-cloning models are provider references whose id names it", () => {
    expect(isVoiceCloningModel({ provider: "fal", id: "fal-ai/x/voice-cloning" })).toBe(true);
    expect(isVoiceCloningModel({ provider: "fal", id: "fal-ai/minimax/voice-clone" })).toBe(false);
    expect(isVoiceCloningModel({ provider: "fal", id: "fal-ai/Voice-Cloning" })).toBe(false);
    expect(isVoiceCloningModel({ owner: "minimax", name: "voice-cloning", version: "latest" })).toBe(false);
  });
});

describe("the text result rule", () => {
  let deep: unknown = "bottom";
  for (let i = 0; i < 20000; i++) deep = { text: 1, inner: deep };
  it.each([
    ["output as a list of texts", { output: ["a", "b"] }, "a\nb"],
    ["output as a text", { output: "hello", text: "ignored" }, "hello"],
    ["the first text-like member", { transcript: "said", content: "later" }, "said"],
    ["a text-like member that is not a text gives the JSON", { result: { value: 1 } }, '{\n  "result": {\n    "value": 1\n  }\n}'],
    ["no text-like member gives the JSON", { usage: 3 }, '{\n  "usage": 3\n}'],
    ["a list gives the JSON", [1, 2], "[\n  1,\n  2\n]"],
    ["a number", 12, "12"],
    ["a text", "plain", "plain"],
  ])("%s", (_name, data, expected) => {
    expect(textFromRunResult({ data })).toBe(expected);
  });

  it("a value too deep to write out does not fail the run", () => {
    expect(typeof textFromRunResult({ data: deep })).toBe("string");
  });
});

describe("collecting wired inputs", () => {
  const ports: PortSpec[] = [
    { key: "prompt", label: "Prompt", type: "text" },
    { key: "image_urls", label: "Images", type: "image", array: true },
  ];
  it.each([
    ["exact key", "image_urls", "image_urls"],
    ["a key that begins the port's", "image", "image_urls"],
    ["the empty key goes to the first related port", "", "prompt"],
    ["an unrelated key goes to the only media port", "reference", "image_urls"],
  ])("%s", (_name, key, expected) => {
    expect(portKeyForHandle(key, ports)).toBe(expected);
  });

  it("keeps unrelated keys when two media ports compete, and the key itself without ports", () => {
    const two: PortSpec[] = [...ports, { key: "mask_url", label: "Mask", type: "image" }];
    expect(portKeyForHandle("reference", two)).toBe("reference");
    expect(portKeyForHandle("anything", undefined)).toBe("anything");
  });

  const edge = (source: string, handle: string | null): WorkflowEdge => ({ id: `e-${source}`, source, target: "n", targetHandle: handle });

  it("lists values in edge order, skips empty and missing sources, and previews only media", () => {
    const nodes = [
      makeNode("n", "ImageNode", {}),
      makeNode("img", "ImageNode", { title: "", lastOutputUrl: "/docs/a.png" } as Partial<NodeData>),
      makeNode("vid", "VideoNode", { title: "Clip", sourcePath: "/docs/v.mp4" } as Partial<NodeData>),
      makeNode("aud", "MediaUploadNode", { title: "Voice", outputType: "audio", mediaUrl: "/up/a.mp3" } as Partial<NodeData>),
      makeNode("txt", "TextNode", { text: "words" } as Partial<NodeData>),
      makeNode("empty", "ImageNode", {}),
    ];
    const edges = [
      edge("img", "port:image_urls"),
      edge("gone", "port:image_urls"),
      edge("empty", "port:image_urls"),
      edge("txt", "port:prompt"),
      edge("vid", "port:image_urls"),
      edge("aud", null),
    ];
    const { byPort, previews } = collectUpstreamInputs("n", ports, nodes, edges);
    expect([...byPort]).toEqual([
      ["image_urls", [{ url: "/docs/a.png" }, { url: "/docs/v.mp4" }]],
      ["prompt", [{ url: "words" }, { url: "/up/a.mp3" }]],
    ]);
    expect(previews.map(({ edgeId, sourceTitle, mediaType, previewSrc }) => ({ edgeId, sourceTitle, mediaType, previewSrc }))).toEqual([
      { edgeId: "e-img", sourceTitle: "Reference", mediaType: "image", previewSrc: "asset://localhost/%2Fdocs%2Fa.png" },
      { edgeId: "e-vid", sourceTitle: "Clip", mediaType: "video", previewSrc: "asset://localhost/%2Fdocs%2Fv.mp4" },
      { edgeId: "e-aud", sourceTitle: "Voice", mediaType: "audio", previewSrc: "asset://localhost/%2Fup%2Fa.mp3" },
    ]);
  });
});
