import { describe, expect, it } from "vitest";
import { MediaFileFilters, describeChosenFile, mimeTypeForExtension } from "./mediaFileTypes";

describe("a chosen file's kind, name and MIME type", () => {
  it.each([
    ["/home/u/Clip.WEBM", { fileName: "Clip.WEBM", kind: "audio", mimeType: "video/webm" }],
    ["C:\\Users\\u\\photo.JPG", { fileName: "photo.JPG", kind: "image", mimeType: "image/jpeg" }],
    ["/data/README", { fileName: "README", kind: "image", mimeType: "application/octet-stream" }],
    ["/a/b.c/movie.MOV", { fileName: "movie.MOV", kind: "video", mimeType: "video/quicktime" }],
    ["/a/mixed\\sep/song.m4a", { fileName: "song.m4a", kind: "audio", mimeType: "audio/mp4" }],
    ["/a/clip.m4v", { fileName: "clip.m4v", kind: "video", mimeType: "video/mp4" }],
    ["/a/.hidden", { fileName: ".hidden", kind: "image", mimeType: "application/octet-stream" }],
    ["/a/archive.tar.gz", { fileName: "archive.tar.gz", kind: "image", mimeType: "application/octet-stream" }],
  ])("%s", (path, expected) => {
    expect(describeChosenFile(path)).toEqual(expected);
  });

  it("names every filter extension's type, and never treats an inherited member as an extension", () => {
    for (const extension of MediaFileFilters[0]!.extensions) {
      expect(mimeTypeForExtension(extension)).not.toBe("application/octet-stream");
    }
    expect(mimeTypeForExtension("constructor")).toBe("application/octet-stream");
    expect(mimeTypeForExtension("PNG")).toBe("application/octet-stream");
  });

  it("offers the three kinds' filters as one list in the all-media filter", () => {
    const [all, ...kinds] = MediaFileFilters;
    expect(kinds.map((f) => f.name)).toEqual(["Images", "Videos", "Audio"]);
    expect(all!.extensions).toEqual(kinds.flatMap((f) => f.extensions));
  });
});
