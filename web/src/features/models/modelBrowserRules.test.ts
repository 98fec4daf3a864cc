import { describe, expect, it } from "vitest";
import { firstPage, nextPage, type SearchCall, type SearchRequest } from "./browserSearch";
import { categoriesToAsk, chipLabel, isAllowedThumbnail, pageSizeFor, thumbnailUrl } from "./modelBrowserRules";

describe("model browser rules", () => {
  it.each([
    ["https://cdn.example/a.png", "https://cdn.example/a.png?width=320&quality=60"],
    ["https://cdn.example/a.png?x=1", "https://cdn.example/a.png?x=1&width=320&quality=60"],
    ["https://cdn.example/a.png?width=100", "https://cdn.example/a.png?width=100"],
    ["not a url", "not a url"],
  ])("thumbnailUrl(%s)", (url, expected) => {
    expect(thumbnailUrl(url)).toBe(expected);
  });

  it.each([
    ["https://cdn.example/a.png", null, true],
    ["http://cdn.example/a.png", null, false],
    ["http://127.0.0.1:4000/t.png", "http://127.0.0.1:4000", true],
    ["http://127.0.0.1:4001/t.png", "http://127.0.0.1:4000", false],
    ["http://cdn.example/a.png", "http://cdn.example", false],
    ["javascript:alert(1)", "http://127.0.0.1:4000", false],
    ["data:image/png;base64,AA", null, false],
  ])("a thumbnail at %s loads with service origin %s: %s", (url, origin, allowed) => {
    expect(isAllowedThumbnail(url, origin)).toBe(allowed);
  });

  it("labels chips and sizes pages by the number of categories", () => {
    expect(chipLabel("text-to-image")).toBe("Text To Image");
    expect(chipLabel("llm")).toBe("Llm");
    expect([1, 2, 5].map(pageSizeFor)).toEqual([24, 12, 5]);
    expect(categoriesToAsk("text", undefined)).toHaveLength(5);
    expect(categoriesToAsk("text", "llm")).toEqual(["llm"]);
    expect(categoriesToAsk(undefined, undefined)).toEqual([undefined]);
  });
});

type Entry = { endpoint_id: string };
const ids = (list: Entry[]) => list.map((e) => e.endpoint_id);

/** A service whose categories each hold a list, paged by an opaque per-category cursor. */
function service(lists: Record<string, string[]>) {
  const requests: SearchRequest[] = [];
  const call: SearchCall<Entry> = async (request) => {
    requests.push(request);
    const list = lists[request.category ?? ""] ?? [];
    const [category, offsetText] = (request.cursor ?? `${request.category}@0`).split("@");
    if (category !== request.category) throw new Error(`cursor of ${category} sent for ${request.category}`);
    const offset = Number(offsetText);
    const next = offset + request.limit;
    const more = next < list.length;
    return { models: list.slice(offset, next).map((endpoint_id) => ({ endpoint_id })), next_cursor: more ? `${category}@${next}` : null, has_more: more };
  };
  return { call, requests };
}

describe("searching several categories", () => {
  it("lists an endpoint found under two categories once, in category order", async () => {
    const { call, requests } = service({ a: ["x", "shared", "y"], b: ["shared", "z"] });
    const result = await firstPage(call, "fox", ["a", "b"]);
    expect(ids(result.models)).toEqual(["x", "shared", "y", "z"]);
    expect(requests).toEqual([
      { query: "fox", category: "a", limit: 12 },
      { query: "fox", category: "b", limit: 12 },
    ]);
  });

  it("loads more with each category's own cursor, never listing an endpoint twice", async () => {
    const a = Array.from({ length: 30 }, (_, i) => `a${i}`);
    const b = ["b0", "a0", "b1", "a13"];
    const { call, requests } = service({ a, b });
    const first = await firstPage(call, "", ["a", "b"]);
    expect(first.hasMore).toBe(true);
    requests.length = 0;

    const second = await nextPage(call, "", first);
    // Only the category with more pages is asked, with its own cursor.
    expect(requests).toEqual([{ category: "a", cursor: "a@12", limit: 12 }]);
    // "a13" came with the first page of "b": it is not listed again.
    expect(ids(second.models)).toEqual([...ids(first.models), "a12", ...a.slice(14, 24)]);

    const third = await nextPage(call, "", second);
    expect(third.hasMore).toBe(false);
    expect(third.models).toHaveLength(a.length + 2);
    expect(new Set(ids(third.models)).size).toBe(third.models.length);
  });

  it("fails the whole search when one category fails", async () => {
    const call: SearchCall<Entry> = async (request) => {
      if (request.category === "b") throw new Error("Fal model search failed (500)");
      return { models: [{ endpoint_id: "x" }] };
    };
    await expect(firstPage(call, "", ["a", "b"])).rejects.toThrow("Fal model search failed (500)");
  });
});
