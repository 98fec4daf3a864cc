import { describe, expect, it } from "vitest";
import {
  formatTimeAgo,
  generationDragData,
  readGenerationPayload,
  rowsOf,
  visibleRows,
  writeGenerationDrag,
  type GenerationPayload,
} from "./galleryRules";

const NOW = Date.UTC(2026, 0, 20, 12, 0, 0);
const S = 1000;

describe("formatTimeAgo", () => {
  it.each([
    [59 * S, "just now"],
    [-5 * S, "just now"],
    [60 * S, "1m ago"],
    [3599 * S, "59m ago"],
    [3600 * S, "1h ago"],
    [24 * 3600 * S, "1d ago"],
    [(6 * 24 + 23) * 3600 * S, "6d ago"],
  ])("%d ms ago reads %s", (age, text) => {
    expect(formatTimeAgo(NOW - age, NOW)).toBe(text);
  });

  it("gives the locale's date from seven days on, each time its own day's", () => {
    const week = NOW - 7 * 24 * 3600 * S;
    // Dates are kept per day once formatted: times on one day, the day before and a month on.
    for (const then of [week, week - 3600 * S, week - 24 * 3600 * S, week - 30 * 24 * 3600 * S, week - 365 * 24 * 3600 * S]) {
      expect(formatTimeAgo(then, NOW)).toBe(new Date(then).toLocaleDateString());
    }
  });
});

describe("rowsOf", () => {
  it("cuts seven records into rows of 3, 3 and 1 in list order", () => {
    expect(rowsOf([1, 2, 3, 4, 5, 6, 7])).toEqual([[1, 2, 3], [4, 5, 6], [7]]);
    expect(rowsOf([])).toEqual([]);
  });
});

describe("visibleRows", () => {
  // Rows are 120 px high below 12 px of padding: row i spans [12 + 120 i, 132 + 120 i).
  it.each([
    [0, 800, 0, 6],
    [131, 800, 0, 7],
    [132, 800, 1, 7],
    [0, 852, 0, 6],
    [0, 853, 0, 7],
    [0, 0, 0, 0],
    [5000, 100, 41, 42],
  ])("scrolled to %i px in %i px shows rows %i to %i", (top, height, first, last) => {
    expect(visibleRows(top, height)).toEqual({ first, last });
  });
});

const audio: GenerationPayload & { extra: string } = {
  // Members in another order, and one that must not travel.
  createdAt: 1700000000000,
  mediaType: "audio",
  extra: "not in the payload",
  workflowJson: '{"nodes":[]}',
  modelId: "fal-ai/tts",
  prompt: 'say "hi"\n',
  filePath: "/home/u/Documents/Tessaloom/Outputs/a.wav",
  id: "g-1",
};

describe("drag payload", () => {
  it("offers the same JSON in both forms, members in the fixed order, allowing only a copy", () => {
    const data = generationDragData(audio);
    const json = data["application/tessaloom-generation"]!;
    expect(Object.keys(JSON.parse(json))).toEqual(["id", "filePath", "prompt", "modelId", "workflowJson", "mediaType", "createdAt"]);
    expect(JSON.parse(json).mediaType).toBe("audio");
    expect(data["text/plain"]).toBe(`tessaloom-generation:${json}`);

    const written = new Map<string, string>();
    const transfer = { setData: (t: string, v: string) => written.set(t, v), effectAllowed: "all" } as unknown as DataTransfer;
    writeGenerationDrag(transfer, audio);
    expect(Object.fromEntries(written)).toEqual(data);
    expect(transfer.effectAllowed).toBe("copy");
  });

  const record = JSON.stringify({ id: "g-1", filePath: "/x/a.png", prompt: "p", modelId: "m", workflowJson: "{}", mediaType: "image", createdAt: 5 });
  const drop = (data: Record<string, string>) => ({ types: Object.keys(data), getData: (t: string) => data[t] ?? "" });

  it.each([
    ["the dedicated type", { "application/tessaloom-generation": record }, "g-1"],
    ["the prefixed text", { "text/plain": `tessaloom-generation:${record}` }, "g-1"],
    ["a dedicated type that does not parse, even with good text", { "application/tessaloom-generation": "{", "text/plain": `tessaloom-generation:${record}` }, undefined],
    ["text without the prefix", { "text/plain": record }, undefined],
    ["no data", {}, undefined],
    ["JSON that is not an object", { "application/tessaloom-generation": "[1]" }, undefined],
    ["a record without a file path", { "application/tessaloom-generation": '{"id":"g"}' }, undefined],
  ])("reads %s", (_, data, id) => {
    expect(readGenerationPayload(drop(data))?.id).toBe(id);
  });

  it("gives unreadable members their defaults", () => {
    const read = readGenerationPayload(drop({ "application/tessaloom-generation": '{"id":"g","filePath":"/f","prompt":7,"createdAt":"x"}' }));
    expect(read).toEqual({ id: "g", filePath: "/f", prompt: "", modelId: "", workflowJson: "{}", mediaType: "image", createdAt: 0 });
  });
});
