import { describe, expect, it } from "vitest";
import { connectionPortType, kindForOutputType, planInputDrop, planMenuEdge } from "./connectionPlanning";
import type { WorkflowNode } from "./types";
import { makeNode } from "../../test/builders";

const nodeOf = (kind: WorkflowNode["type"], id = `${kind}-1`) => makeNode(id, kind);

describe("connection planning", () => {
  it.each([
    ["ImageNode", "VideoNode", { targetHandle: "port:image_url", portType: "image" }],
    ["ImageNode", "AudioNode", { targetHandle: "port:image", portType: null }],
    ["TextNode", "ImageNode", { targetHandle: "port:prompt", portType: "text" }],
    ["ImageNode", "MediaUploadNode", undefined],
  ] as const)("an output of %s dropped and %s chosen feeds %j", (from, chosen, plan) => {
    expect(planMenuEdge(chosen, `${from}-1`, nodeOf(from))).toEqual(plan);
  });

  it("a source that no longer exists counts as media and feeds the first port", () => {
    expect(planMenuEdge("ImageNode", "Gone-1", undefined)).toEqual({ targetHandle: "port:prompt", portType: "text" });
    expect(planMenuEdge("ImageNode", undefined, undefined)).toBeUndefined();
  });

  it.each([
    ["port:image_urls", { kind: "MediaUploadNode", textInputMode: false, portType: "image" }],
    ["port:prompt", { kind: "TextNode", textInputMode: true, portType: "text" }],
    ["port:not_a_port", { kind: "TextNode", textInputMode: true, portType: "text" }],
    [null, { kind: "TextNode", textInputMode: true, portType: "text" }],
  ])("an image node's input %s dropped on the pane asks for %j", (handle, plan) => {
    expect(planInputDrop(nodeOf("ImageNode"), handle)).toEqual(plan);
  });

  it("a completed connection takes the target port's type, none without a target", () => {
    expect(connectionPortType(nodeOf("VideoNode"), "port:prompt")).toBe("text");
    expect(connectionPortType(undefined, "port:prompt")).toBeNull();
  });

  it.each([
    ["video", "VideoNode"],
    ["text", "TextNode"],
    ["audio", "AudioNode"],
    ["image", "ImageNode"],
    [undefined, "ImageNode"],
  ] as const)("a model with output %s becomes a %s", (output, kind) => {
    expect(kindForOutputType(output)).toBe(kind);
  });
});
