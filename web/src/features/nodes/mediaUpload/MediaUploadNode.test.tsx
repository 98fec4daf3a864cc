import { beforeEach, describe, expect, it } from "vitest";
import { act, fireEvent, screen } from "@testing-library/react";
import type { MediaUploadNodeData, WorkflowNode } from "../../../core/graph";
import { installFakeIpc, type FakeIpc } from "../../../test/fakeIpc";
import { nodeData, renderNodes } from "../testing/renderNodes";
import { makeNode } from "../../../test/builders";

function uploadNode(over: Partial<MediaUploadNodeData> = {}, selected = false): WorkflowNode {
  return { ...makeNode("m1", "MediaUploadNode", over), selected };
}
const withMedia = { outputType: "image" as const, fileName: "a.png", mimeType: "image/png", mediaUrl: "/docs/Uploads/a.png", replicateUrl: "/docs/Uploads/a.png" };

let ipc: FakeIpc;
beforeEach(() => {
  ipc = installFakeIpc();
  ipc.handle("get_media_server_port", () => 4321);
});

// Whole node views on a canvas: slow on a loaded machine, so a roomy time limit.
describe("MediaUploadNode", { timeout: 20_000 }, () => {
  it("copies a chosen file: Copying… while it runs, then the picture through the asset protocol", async () => {
    let finish!: (reply: unknown) => void;
    ipc.handle("plugin:dialog|open", () => "/home/u/Photo.JPG");
    ipc.handle("media_upload_copy_from_path", () => new Promise((resolve) => (finish = resolve)));
    renderNodes([uploadNode()]);

    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Upload" })));
    expect(screen.getByRole("button", { name: "Copying…" })).toHaveProperty("disabled", true);
    expect(ipc.callsTo("plugin:dialog|open")[0]).toMatchObject({ options: { multiple: false, directory: false } });
    expect(ipc.callsTo("media_upload_copy_from_path")).toEqual([
      { req: { node_id: "m1", source_path: "/home/u/Photo.JPG", file_name: "Photo.JPG" } },
    ]);

    await act(async () => finish({ absolute_path: "/docs/Tessaloom/Uploads/k.JPG" }));
    expect(nodeData("m1")).toMatchObject({ runState: "success", outputType: "image", mimeType: "image/jpeg", mediaUrl: "/docs/Tessaloom/Uploads/k.JPG" });
    const image = document.querySelector(".media-upload-image")!;
    expect(image.getAttribute("src")).toBe("asset://localhost/%2Fdocs%2FTessaloom%2FUploads%2Fk.JPG");
  });

  it("shows the back end's failure and keeps the previous file", async () => {
    ipc.handle("plugin:dialog|open", () => "/gone.mp4");
    ipc.handle("media_upload_copy_from_path", () => Promise.reject("Source file not found"));
    renderNodes([uploadNode(withMedia, true)]);
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Replace" })));
    expect(nodeData("m1")).toMatchObject({ runState: "error", errorMessage: "Source file not found", mediaUrl: "/docs/Uploads/a.png" });
    expect(screen.getByText("Source file not found")).toBeTruthy();
  });

  it.each([
    [
      "a stored blob: address is dropped",
      { ...withMedia, mediaUrl: "blob:tessaloom://localhost/1", replicateUrl: "blob:tessaloom://localhost/1", runState: "success" as const },
      { runState: "idle", mediaUrl: null, replicateUrl: null, errorMessage: "Media must be re-uploaded", fileName: "", mimeType: "" },
      "Upload",
    ],
    [
      "a copy saved while it ran comes back idle with its media",
      { ...withMedia, runState: "running" as const },
      { runState: "idle", progress: 0, mediaUrl: "/docs/Uploads/a.png" },
      "Replace",
    ],
  ])("%s", async (_name, stored, expected, button) => {
    renderNodes([uploadNode(stored, true)]);
    await act(async () => {});
    expect(nodeData("m1")).toMatchObject(expected);
    expect(screen.getByRole("button", { name: button })).toHaveProperty("disabled", false);
  });

  it.each([
    ["audio", { outputType: "audio" as const, mediaUrl: "/u/Clip.WEBM", mimeType: "video/webm" }, "audio"],
    ["video", { outputType: "video" as const, mediaUrl: "/u/v.mp4", mimeType: "video/mp4" }, "video"],
  ])("streams %s from the media server and shows it full screen", async (_kind, media, tag) => {
    renderNodes([uploadNode({ ...media, replicateUrl: media.mediaUrl, fileName: "x" })]);
    await act(async () => {});
    const url = `http://127.0.0.1:4321/${encodeURIComponent(media.mediaUrl)}`;
    expect(document.querySelector(`.media-upload-media ${tag}`)!.getAttribute("src")).toBe(url);
    // With media, the centre button shows only on a selected node.
    expect(screen.queryByRole("button", { name: "Replace" })).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Fullscreen" }));
    await act(async () => {});
    expect(screen.getByRole("dialog").querySelector(tag)!.getAttribute("src")).toBe(url);
  });
});
