import { describe, expect, it } from "vitest";
import { isCopyInFlight, pickAndCopyMedia, repairUploadNode, type MediaCopyDeps, type MediaCopyPatch } from "./mediaCopy";
import { deferred } from "../../../test/builders";

function fakeDeps(dialog: () => Promise<unknown>, copy: MediaCopyDeps["copyToUploads"]) {
  const writes: MediaCopyPatch[] = [];
  let workflowId = "w1";
  const deps: MediaCopyDeps = {
    openFileDialog: dialog,
    copyToUploads: copy,
    openWorkflowId: () => workflowId,
    updateNode: (_id, patch) => writes.push(patch),
  };
  return { deps, writes, openOther: () => (workflowId = "w2") };
}

describe("pickAndCopyMedia", () => {
  it("marks the node running with the file's kind, then stores the copy's path", async () => {
    const copy = deferred<{ absolute_path: string }>();
    const calls: unknown[] = [];
    const { deps, writes } = fakeDeps(
      async () => "/home/u/Clip.WEBM",
      (req) => {
        calls.push(req);
        return copy.promise;
      },
    );
    const done = pickAndCopyMedia("n1", deps);
    await Promise.resolve();
    await Promise.resolve();
    expect(isCopyInFlight("w1", "n1")).toBe(true);
    expect(writes).toEqual([
      { runState: "running", progress: 0, errorMessage: null, outputType: "audio", fileName: "Clip.WEBM", mimeType: "video/webm" },
    ]);
    expect(calls).toEqual([{ node_id: "n1", source_path: "/home/u/Clip.WEBM", file_name: "Clip.WEBM" }]);
    copy.resolve({ absolute_path: "/docs/Uploads/k.WEBM" });
    await done;
    expect(writes[1]).toEqual({
      runState: "success",
      progress: 1,
      errorMessage: null,
      mediaUrl: "/docs/Uploads/k.WEBM",
      replicateUrl: "/docs/Uploads/k.WEBM",
    });
    expect(isCopyInFlight("w1", "n1")).toBe(false);
  });

  it.each([
    ["a cancelled dialog changes nothing", async () => null, undefined, []],
    ["a list of paths counts as no choice", async () => ["/a.png", "/b.png"], undefined, []],
    ["the dialog's own failure", () => Promise.reject("Dialog failed"), undefined, [{ runState: "error", errorMessage: "Dialog failed" }]],
    ["the back end's text", async () => "/a.png", "Source file not found", [{ runState: "error", errorMessage: "Source file not found" }]],
    ["an error object's message", async () => "/a.png", new Error("disk full"), [{ runState: "error", errorMessage: "disk full" }]],
    ["a failure without text", async () => "/a.png", { code: 5 }, [{ runState: "error", errorMessage: "Failed to upload media" }]],
  ])("%s", async (_name, dialog, copyFailure, expectedEnd) => {
    const { deps, writes } = fakeDeps(dialog, () => Promise.reject(copyFailure));
    await pickAndCopyMedia("n1", deps);
    // The running write (when a file was chosen) is followed by the failure only; media stay as they were.
    expect(writes.filter((w) => w.runState !== "running")).toEqual(expectedEnd);
    expect(writes.some((w) => "mediaUrl" in w)).toBe(false);
  });

  it("drops its writes once another workflow is open", async () => {
    const copy = deferred<{ absolute_path: string }>();
    const { deps, writes, openOther } = fakeDeps(async () => "/a.png", () => copy.promise);
    const done = pickAndCopyMedia("n1", deps);
    await Promise.resolve();
    await Promise.resolve();
    openOther();
    copy.resolve({ absolute_path: "/docs/Uploads/a.png" });
    await done;
    expect(writes.map((w) => w.runState)).toEqual(["running"]);
  });
});

describe("repairUploadNode", () => {
  const node = (over: Partial<Parameters<typeof repairUploadNode>[2]>) => ({
    runState: "success",
    mediaUrl: "/docs/Uploads/a.png",
    fileName: "a.png",
    mimeType: "image/png",
    outputType: "image",
    ...over,
  });

  it.each([
    ["a usable node is left alone", node({}), undefined],
    [
      "a blob: address is dropped",
      node({ mediaUrl: "blob:tessaloom://localhost/x", outputType: "video" }),
      {
        runState: "idle",
        progress: 0,
        mediaUrl: null,
        replicateUrl: null,
        errorMessage: "Media must be re-uploaded",
        fileName: "",
        mimeType: "",
      },
    ],
    ["running with no copy behind it goes idle and keeps its media", node({ runState: "running" }), { runState: "idle", progress: 0 }],
    [
      "and its kind follows the media it kept, not the file whose copy was lost",
      node({ runState: "running", outputType: "video", fileName: "new.mp4", mimeType: "video/mp4" }),
      { runState: "idle", progress: 0, outputType: "image", mimeType: "image/png", fileName: "a.png" },
    ],
    ["running without media goes idle", node({ runState: "running", mediaUrl: null }), { runState: "idle", progress: 0 }],
  ])("%s", (_name, data, expected) => {
    expect(repairUploadNode("w1", "n1", data)).toEqual(expected);
  });

  it("leaves a node whose copy is in flight running", async () => {
    const copy = deferred<{ absolute_path: string }>();
    const { deps } = fakeDeps(async () => "/b.png", () => copy.promise);
    const done = pickAndCopyMedia("n9", deps);
    await Promise.resolve();
    await Promise.resolve();
    expect(repairUploadNode("w1", "n9", node({ runState: "running" }))).toBeUndefined();
    expect(repairUploadNode("w2", "n9", node({ runState: "running" }))).toEqual({ runState: "idle", progress: 0 });
    copy.resolve({ absolute_path: "/b.png" });
    await done;
  });
});
