import { describe, expect, it } from "vitest";
import { boundedPreview, disabledMediaPorts, formatWordCount, wordCount } from "./textRules";

describe("wordCount", () => {
  it.each([
    ["", 0],
    ["   ", 0],
    ["one  two three", 3],
    ["\tline one\nline\u00a0two  ", 4],
    ["single", 1],
    ["日本語 テキスト", 2],
  ])("%j has %i words", (text, count) => {
    expect(wordCount(text)).toBe(count);
  });

  it("agrees with splitting at runs of white space", () => {
    const text = " a\u2003b\u3000c\r\nd\u200be \ufefff ";
    expect(wordCount(text)).toBe(text.trim().split(/\s+/).filter(Boolean).length);
  });

  it("formats with the locale's digit grouping and no singular", () => {
    expect(formatWordCount(1234, "en-US")).toBe("1,234 words");
    expect(formatWordCount(1, "en-US")).toBe("1 words");
  });
});

describe("disabledMediaPorts", () => {
  const edge = (key: string, target = "t") => ({ target, targetHandle: `port:${key}` });
  it.each([
    ["nothing wired", [], []],
    ["an image wired", [edge("image_url")], ["video_url", "audio_url"]],
    ["an image and a video (a saved workflow)", [edge("image_url"), edge("video_url")], ["audio_url"]],
    ["other ports and other nodes do not count", [edge("prompt"), edge("image_urls"), edge("audio_url", "other")], []],
  ])("%s", (_name, edges, disabled) => {
    expect([...disabledMediaPorts("t", edges)]).toEqual(disabled);
  });
});

describe("boundedPreview", () => {
  it("keeps a short text whole and cuts a long one without splitting a surrogate pair", () => {
    expect(boundedPreview("short", 10)).toEqual({ text: "short", cut: false });
    expect(boundedPreview("abc😀def", 4)).toEqual({ text: "abc", cut: true });
    const huge = "x".repeat(10 * 1024 * 1024);
    expect(boundedPreview(huge).text.length).toBeLessThan(100_000);
  });
});
