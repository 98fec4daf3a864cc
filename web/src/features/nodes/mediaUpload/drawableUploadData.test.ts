import { describe, expect, it } from "vitest";
import { drawableUploadData } from "./drawableUploadData";

describe("drawableUploadData", () => {
  it("draws members of the wrong type at their defaults and keeps what it does not read", () => {
    expect(
      drawableUploadData({ title: 7, runState: "done", progress: Infinity, outputType: "text", mediaUrl: 5, fileName: null, extra: [1] }),
    ).toEqual({
      kind: "MediaUploadNode",
      title: "Media Upload",
      runState: "idle",
      progress: 0,
      errorMessage: null,
      outputType: "image",
      fileName: "",
      mimeType: "",
      mediaUrl: null,
      replicateUrl: null,
      extra: [1],
    });
  });

  it("keeps readable data as it is", () => {
    const stored = {
      kind: "MediaUploadNode",
      title: "Clip",
      runState: "success",
      progress: 1,
      errorMessage: null,
      outputType: "video",
      fileName: "a.mp4",
      mimeType: "video/mp4",
      mediaUrl: "/u/a.mp4",
      replicateUrl: "/u/a.mp4",
    };
    expect(drawableUploadData(stored)).toEqual(stored);
  });
});
