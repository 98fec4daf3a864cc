import { describe, expect, it } from "vitest";
import { extractMediaUrl, joinTextOutput, looksLikeMediaUrl } from "./mediaUrls";

describe("looksLikeMediaUrl", () => {
  it.each([
    ["HTTPS://cdn/x", true],
    ["data:image/png;base64,AA", true],
    ["blob:tessaloom://localhost/1", true],
    ["asset://localhost/%2Fa.png", true],
    ["/home/u/Song.WAV", true],
    ["clip.mp4?token=1", true],
    ["clip.webm#t=2", true],
    ["notes.png.txt", false],
    ["photo.pngx", false],
    ["hello world", false],
  ])("%s → %s", (text, expected) => {
    expect(looksLikeMediaUrl(text)).toBe(expected);
  });
});

describe("extractMediaUrl", () => {
  const run = (data: unknown) => ({ data, requestId: "r1" });

  it.each([
    ["the first image url", run({ images: [{ url: "https://a/1.png" }, { url: "https://a/2.png" }] }), "https://a/1.png"],
    ["the video before the image", run({ image: { url: "https://a/i.png" }, video: { url: "https://a/v.mp4" } }), "https://a/v.mp4"],
    ["the audio before everything", run({ url: "https://a/u.png", audio_url: "https://a/s.mp3" }), "https://a/s.mp3"],
    ["none for a text that is not media", run({ output: "just words" }), undefined],
    ["other members in their own order", run({ meta: { seed: 1, preview: "x.gif" } }), "x.gif"],
    ["a text result", "https://a/x.png", "https://a/x.png"],
    ["a text that is not media", "hello", undefined],
    ["the first media text of a list", ["hello", "b.mp3", "c.mp3"], "b.mp3"],
    ["none for null", null, undefined],
    ["none for numbers and booleans", { a: 1, b: true, c: null }, undefined],
  ])("gives %s", (_name, result, expected) => {
    expect(extractMediaUrl(result)).toBe(expected);
  });

  it("gives up on absurdly deep results instead of walking them", () => {
    let deep: unknown = "https://a/deep.png";
    for (let i = 0; i < 10_000; i++) deep = [deep];
    expect(extractMediaUrl({ data: deep, requestId: "r" })).toBeUndefined();
    let shallow: unknown = "https://a/ok.png";
    for (let i = 0; i < 10; i++) shallow = { result: shallow };
    expect(extractMediaUrl(shallow)).toBe("https://a/ok.png");
  });
});

describe("joinTextOutput", () => {
  it.each([
    ["text", "text"],
    [["a", "b"], "a\nb"],
    [null, ""],
    [{ output: "x" }, ""],
    [["a", 1], ""],
  ])("%j → %j", (value, expected) => {
    expect(joinTextOutput(value)).toBe(expected);
  });
});
