import { describe, expect, it } from "vitest";
import { addNodeFromOutput, addSavedMedia, addSourceForInput, connect } from "./graphPlans";
import { initialNodeData } from "./nodeData";
import type { WorkflowNode } from "./types";

const image: WorkflowNode = { id: "ImageNode-1", type: "ImageNode", position: { x: 0, y: 0 }, data: initialNodeData("ImageNode") };
const graph = { nodes: [image], edges: [] };
const at = { x: 10, y: 20 };

describe("graph plans", () => {
  it("builds the edge of each gesture with its id, ends, handle and port type", () => {
    expect(connect(graph, { source: "ImageNode-1", target: "ImageNode-1", targetHandle: "port:prompt" }, 7).edges).toEqual([
      { id: "e-ImageNode-1-ImageNode-1-7", source: "ImageNode-1", target: "ImageNode-1", targetHandle: "port:prompt", type: "output", data: { portType: "text" } },
    ]);
    expect(connect(graph, { source: null, target: "ImageNode-1" }, 7)).toBe(graph);

    const fromInput = addSourceForInput(graph, "ImageNode-1", "port:prompt", at, 7);
    expect(fromInput.graph.nodes[1]).toMatchObject({ id: "TextNode-7", position: at, data: { kind: "TextNode", textInputMode: true } });
    expect(fromInput.graph.edges).toEqual([
      { id: "e-TextNode-7-ImageNode-1", source: "TextNode-7", target: "ImageNode-1", targetHandle: "port:prompt", type: "output", data: { portType: "text" } },
    ]);

    const fromOutput = addNodeFromOutput(graph, "VideoNode", "ImageNode-1", at, 7);
    expect(fromOutput.graph.edges).toEqual([
      { id: "e-ImageNode-1-VideoNode-7", source: "ImageNode-1", target: "VideoNode-7", targetHandle: "port:image_url", type: "output", data: { portType: "image" } },
    ]);
    expect(addNodeFromOutput(graph, "MediaUploadNode", "ImageNode-1", at, 7).graph.edges).toEqual([]);
  });

  it("a dropped saved file becomes a finished Media Upload node offering its path", () => {
    const media = { outputType: "video" as const, path: "/o/a.mov", fileName: "a.mov", mimeType: "video/quicktime" };
    const { graph: next, nodeId } = addSavedMedia(graph, media, at, 7);
    expect(nodeId).toBe("MediaUploadNode-7");
    expect(next.nodes[1]!.data).toMatchObject({ runState: "success", progress: 1, outputType: "video", mediaUrl: "/o/a.mov", replicateUrl: "/o/a.mov" });
  });
});
