import { describe, expect, it } from "vitest";
import { firstCompatiblePort, guessPortType, isPortCompatible, migrateEdges, nodeOutputType, nodeOutputValue } from "./graph";
import { initialNodeData } from "./nodeData";
import type { NodeData, WorkflowEdge } from "./types";
import { CuratedCatalog } from "../models/curatedCatalog";
import { makeNode } from "../../test/builders";


describe("node output", () => {
  it.each([
    ["ImageNode", { lastOutputUrl: "https://x/a.png" }, "https://x/a.png"],
    ["ImageNode", { lastOutputUrl: "" }, undefined],
    ["VideoNode", { lastOutputUrl: null, sourcePath: "/v.mp4" }, "/v.mp4"],
    ["VideoNode", { lastOutputUrl: "https://x/b.mp4", sourcePath: "/v.mp4" }, "https://x/b.mp4"],
    ["TextNode", { text: "hello" }, "hello"],
    ["TextNode", {}, undefined],
    ["AudioNode", { lastOutputUrl: "/a.mp3" }, "/a.mp3"],
    ["MediaUploadNode", { replicateUrl: "", mediaUrl: "/m.png" }, "/m.png"],
    ["MediaUploadNode", { replicateUrl: "/r.png", mediaUrl: "/m.png" }, "/r.png"],
  ] as const)("%s with %j offers %j", (kind, patch, value) => {
    expect(nodeOutputValue(makeNode("n", kind, patch as Partial<NodeData>).data)).toBe(value);
  });

  it("types outputs by kind, and uploads by their file", () => {
    expect((["ImageNode", "VideoNode", "TextNode", "AudioNode"] as const).map((k) => nodeOutputType(initialNodeData(k)))).toEqual([
      "image",
      "video",
      "text",
      "audio",
    ]);
    expect(nodeOutputType(makeNode("m", "MediaUploadNode", { outputType: "video" }).data)).toBe("video");
  });
});

describe("ports", () => {
  it("matches types by the compatibility rule", () => {
    const types = ["text", "image", "images", "video", "audio", "media"] as const;
    const fits = types.map((s) => types.filter((t) => isPortCompatible(s, t)).join(","));
    expect(fits).toEqual([
      "text,media",
      "image,images,media",
      "media",
      "video,media",
      "audio,media",
      "text,image,images,video,audio,media",
    ]);
  });

  it("picks the first compatible port", () => {
    const veo = CuratedCatalog.video[2]!.ports;
    expect(firstCompatiblePort("image", veo)).toBe("port:image_url");
    expect(firstCompatiblePort("media", veo)).toBe("port:prompt");
    expect(firstCompatiblePort("audio", veo)).toBeUndefined();
    expect(firstCompatiblePort("image", CuratedCatalog.image[0]!.ports)).toBe("port:image_urls");
  });

  it.each([
    ["prompt", "text"],
    ["system_instruction", "text"],
    ["input_images", "images"],
    ["start_frame", "image"],
    ["input_video", "video"],
    ["input_audio", "audio"],
    ["reference_image", "image"],
    ["image_prompt", "text"],
    ["subtitle_text", "text"],
    ["driving_video_url", "video"],
    ["Prompt", undefined],
    ["seed", undefined],
  ])("guesses %s as %s", (key, type) => {
    expect(guessPortType(key)).toBe(type);
  });
});

describe("migrateEdges", () => {
  const edge = (target: string, targetHandle?: string | null, data?: WorkflowEdge["data"]): WorkflowEdge => {
    const e: WorkflowEdge = { id: `e-s-${target}`, source: "s", target, type: "output" };
    if (targetHandle !== undefined) e.targetHandle = targetHandle;
    if (data) e.data = data;
    return e;
  };

  it("retargets old handles to the model's ports and fills in port types", () => {
    const nodes = [makeNode("s", "TextNode"), makeNode("v", "VideoNode"), makeNode("i", "ImageNode"), makeNode("g", "ImageNode", {
      model: { provider: "fal", id: "xai/grok-imagine-image" },
    })];
    const [refs, missing, imageUrl, grok] = migrateEdges(
      [edge("v", "refs"), edge("v"), edge("i", "port:image_url", { portType: null }), edge("g", "port:image_url")],
      nodes,
    );
    expect(refs).toMatchObject({ targetHandle: "port:prompt", data: { portType: "text" } });
    expect(missing).toMatchObject({ targetHandle: "port:prompt", data: { portType: "text" } });
    expect(imageUrl).toMatchObject({ targetHandle: "port:image_urls", data: { portType: "image" } });
    expect(grok).toMatchObject({ targetHandle: "port:image_url", data: { portType: "image" } });
  });

  it("keeps set port types, other data and edges to missing or model-less nodes", () => {
    const nodes = [makeNode("v", "VideoNode"), makeNode("m", "MediaUploadNode")];
    const kept = edge("v", "port:video_url", { portType: "media", pulse: true });
    const [a, b, c] = migrateEdges([kept, edge("gone", "refs"), edge("m", "refs")], nodes);
    expect(a).toEqual(kept);
    expect(a).not.toBe(kept);
    expect(b).toEqual(edge("gone", "refs"));
    expect(c).toEqual(edge("m", "refs"));
  });

  it("guesses the type of a port the model lacks", () => {
    const [e] = migrateEdges([edge("i", "port:reference_image")], [makeNode("i", "ImageNode")]);
    expect(e!.data).toEqual({ portType: "image" });
  });
});
