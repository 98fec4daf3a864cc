import { describe, expect, it } from "vitest";
import { toDisplayUrl } from "./displayUrl";
import { localPathOf, mediaServerUrlOfPathFor, passThroughUrl } from "./mediaServerUrlRules";

describe("media server URLs", () => {
  const url = (value: string) => passThroughUrl(value) ?? mediaServerUrlOfPathFor(localPathOf(value), 4321);
  it.each([
    ["a web URL passes", "https://cdn.test/a.mp4", "https://cdn.test/a.mp4"],
    ["data, blob and asset pass", "blob:tessaloom://x", "blob:tessaloom://x"],
    ["prefixes are case-sensitive", "HTTPS://x", "http://127.0.0.1:4321/HTTPS%3A%2F%2Fx"],
    [
      "a Windows path is one segment",
      "C:\\Users\\user\\Documents\\Tessaloom\\Outputs\\a b.mp4",
      "http://127.0.0.1:4321/C%3A%5CUsers%5Cuser%5CDocuments%5CTessaloom%5COutputs%5Ca%20b.mp4",
    ],
    ["a POSIX path keeps the unreserved marks", "/home/u/it's (1)!*~.wav", "http://127.0.0.1:4321/%2Fhome%2Fu%2Fit's%20(1)!*~.wav"],
    ["file:// is decoded first", "file://C%3A%5Ca.mp3", "http://127.0.0.1:4321/C%3A%5Ca.mp3"],
    ["three slashes keep the leading slash", "file:///home/a.mp3", "http://127.0.0.1:4321/%2Fhome%2Fa.mp3"],
    ["an invalid escape stays undecoded", "file://100%", "http://127.0.0.1:4321/100%25"],
    ["non-ASCII as UTF-8 bytes", "/é.mp3", "http://127.0.0.1:4321/%2F%C3%A9.mp3"],
  ])("%s", (_name, value, expected) => {
    expect(url(value)).toBe(expected);
  });

  it("a path that is not valid text gives no URL", () => {
    expect(mediaServerUrlOfPathFor("/a\uD800.mp3", 1)).toBeUndefined();
  });
});

describe("toDisplayUrl", () => {
  it.each([
    ["https://a/x.png", "https://a/x.png"],
    ["blob:tessaloom://localhost/1", "blob:tessaloom://localhost/1"],
    ["asset://localhost/%2Fx", "asset://localhost/%2Fx"],
    ["/home/u/Documents/Tessaloom/Outputs/2026-01-02/a b#1.png", "asset://localhost/%2Fhome%2Fu%2FDocuments%2FTessaloom%2FOutputs%2F2026-01-02%2Fa%20b%231.png"],
    ["HTTPS://a/x.png", "asset://localhost/HTTPS%3A%2F%2Fa%2Fx.png"],
  ])("%s → %s", (value, expected) => {
    expect(toDisplayUrl(value)).toBe(expected);
  });
});
