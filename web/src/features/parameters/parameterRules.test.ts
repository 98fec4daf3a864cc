import { describe, expect, it } from "vitest";
import { CuratedCatalog, type ParameterSpec } from "../../core/models";
import { booleanShown, editorFor, enumLabel, numberToWrite, panelNode } from "./parameterRules";

const param = (id: string, key: string): ParameterSpec => {
  const config = CuratedCatalog.video.find((c) => c.id === id)!;
  return config.parameters.find((p) => p.key === key)!;
};
const soraDuration = param("sora-2", "duration");
const klingDuration = param("kling-3.0-standard", "duration");

describe("editors", () => {
  it.each([
    ["voice_id on a MiniMax model of Replicate", { key: "voice_id", type: "text" }, true, "voice"],
    ["voice_id elsewhere", { key: "voice_id", type: "text" }, false, "text"],
    ["an enum", { key: "duration", type: "enum" }, true, "enum"],
    ["a number", { key: "seed", type: "number" }, false, "number"],
    ["a boolean", { key: "sync", type: "boolean" }, false, "boolean"],
  ] as const)("%s gets the %s editor", (_, parameter, voiceModel, editor) => {
    expect(editorFor(parameter, voiceModel)).toBe(editor);
  });

  it.each([
    ["Sora, unset: the default's label", soraDuration, undefined, "4s"],
    ["Sora, the number 8", soraDuration, 8, "8s"],
    ["Sora, the text 8 matches as text", soraDuration, "8", "8s"],
    ["Kling, the text 10", klingDuration, "10", "10s"],
    ["no option matches: the value", soraDuration, 99, "99"],
    ["nothing at all", { key: "k", label: "K", type: "enum", options: [] } as ParameterSpec, undefined, "—"],
    ["no option, no value: the default as text", { key: "k", label: "K", type: "enum", defaultValue: "x" } as ParameterSpec, undefined, "x"],
  ])("enum shows %s", (_, parameter, value, label) => {
    expect(enumLabel(parameter, value)).toBe(label);
  });

  it("keeps each option's own type: Sora writes numbers, Kling texts", () => {
    expect(soraDuration.options!.find((o) => o.label === "8s")!.value).toBe(8);
    expect(klingDuration.options!.find((o) => o.label === "10s")!.value).toBe("10");
  });

  it.each([
    [undefined, undefined, false],
    [undefined, true, true],
    [false, true, false],
    ["yes", false, false],
  ])("a boolean with value %j and default %j shows %j", (value, defaultValue, shown) => {
    expect(booleanShown({ key: "b", label: "B", type: "boolean", defaultValue }, value)).toBe(shown);
  });

  it.each([
    ["", undefined],
    ["  ", undefined],
    ["abc", undefined],
    ["7", 7],
    ["-0.5", -0.5],
    ["1e3", 1000],
  ])("a number field typed %j writes %j", (text, written) => {
    expect(numberToWrite(text)).toBe(written);
  });
});

describe("which node the panel serves", () => {
  const node = (id: string, type: string, selected?: boolean) => ({ id, type, selected });
  it.each([
    ["nothing selected", [node("a", "ImageNode")], undefined],
    ["a Media Upload node", [node("m", "MediaUploadNode", true)], undefined],
    ["the first selected of two, in node order", [node("a", "ImageNode"), node("v", "VideoNode", true), node("t", "TextNode", true)], "v"],
    ["none when the first selected is no generation node", [node("m", "MediaUploadNode", true), node("v", "VideoNode", true)], undefined],
  ])("%s", (_, nodes, id) => {
    expect(panelNode(nodes)?.id).toBe(id);
  });
});
