import { describe, expect, it } from "vitest";
import { markdownFits } from "./markdownBounds";

const answer = [
  "# Plan",
  "",
  "Some **bold**, _em_, `code`, ~~gone~~ and a [link](https://example.com/a_(b)) (in parens).",
  "",
  "- one",
  "  - two",
  "    1. three",
  "",
  "> quoted",
  "> > and again",
  "",
  "| a | b | c |",
  "|---|---|---|",
  "| 1 | 2 | 3 |",
  "",
  "```ts",
  "const x = [[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[1]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]; // a | b | ".repeat(3),
  "```",
].join("\n");

describe("markdownFits", () => {
  it.each([
    ["an ordinary answer", answer],
    ["a long ordinary answer", `${answer}\n\n`.repeat(80)],
    ["quotes nested to the bound", `${"> ".repeat(32)}x`],
    ["a table of 64 columns", `|${"a|".repeat(64)}\n|${"-|".repeat(64)}\n|${"1|".repeat(64)}`],
  ])("lays out %s", (_name, text) => expect(markdownFits(text)).toBe(true));

  it.each([
    ["nested quotes", `${"> ".repeat(10_000)}x`],
    ["nested lists", `${"- ".repeat(10_000)}x`],
    ["ordered lists in quotes", `${"> 1. ".repeat(100)}x`],
    ["lists nested by indentation", Array.from({ length: 200 }, (_, i) => `${"  ".repeat(i)}- x`).join("\n")],
    ["many lines nested deep", `${"> ".repeat(30)}x\n\n`.repeat(100)],
    ["open brackets", "[".repeat(20_000)],
    ["brackets closed late", `${"[".repeat(10_000)}${"]".repeat(10_000)}`],
    ["links opened inside links", "[a](".repeat(5_000)],
    ["a wide table", `|${"a|".repeat(5_000)}\n|${"-|".repeat(5_000)}\n|${"1|".repeat(5_000)}`],
    ["a long table", `|a|b|c|d|\n|-|-|-|-|\n${"|1|2|3|4|\n".repeat(2_000)}`],
    ["emphasis never closed", "*a ".repeat(10_000)],
    ["code spans never closed", "`a ".repeat(10_000)],
    ["paragraphs of open emphasis", `${"_a ".repeat(300)}\n\n`.repeat(20)],
  ])("leaves %s as plain text", (_name, text) => expect(markdownFits(text)).toBe(false));
});
