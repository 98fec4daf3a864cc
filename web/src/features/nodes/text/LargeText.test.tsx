import { describe, expect, it } from "vitest";
import { render } from "@testing-library/react";
import { LargeText, MARKDOWN_LIMIT, textSlices } from "./LargeText";

describe("textSlices", () => {
  it.each([
    ["empty", "", 10],
    ["short", "abc", 10],
    ["cut at line breaks", "line one\nline two\nline three\n", 12],
    ["a long line cut hard", "x".repeat(35), 10],
    ["never splitting a surrogate pair", "abcdefghi😀jklmnopqrs", 10],
  ])("%s", (_name, text, size) => {
    const slices = textSlices(text, size);
    expect(slices.join("")).toBe(text);
    for (const slice of slices) {
      expect(slice.length).toBeLessThanOrEqual(size);
      expect(slice.length).toBeGreaterThan(0);
      expect(/^[\udc00-\udfff]/.test(slice)).toBe(false);
    }
    if (text.includes("\n")) expect(slices.slice(0, -1).every((s) => s.endsWith("\n"))).toBe(true);
  });

  it("cuts ten megabytes without a line break in time linear in its length", () => {
    const slices = textSlices("x".repeat(10 * 1024 * 1024));
    expect(slices).toHaveLength(Math.ceil((10 * 1024 * 1024) / 4000));
  });
});

describe("LargeText", () => {
  it("renders Markdown up to the limit and plain slices beyond it", () => {
    const small = render(<LargeText text={"# Title\n\n**bold**"} />);
    expect(small.container.querySelector("h1")?.textContent).toBe("Title");
    small.unmount();

    const huge = "# not a heading\n" + "word ".repeat(MARKDOWN_LIMIT);
    const big = render(<LargeText text={huge} />);
    expect(big.container.querySelector("h1")).toBeNull();
    expect(big.container.querySelector(".large-text-scroll")).not.toBeNull();
  });
});
