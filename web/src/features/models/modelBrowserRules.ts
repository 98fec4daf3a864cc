// The model browser's pure rules: which categories each node kind searches, how many entries
// each asks for, how category replies join, and the thumbnail address.

export type ModelBrowserKind = "image" | "video" | "text" | "audio";

export interface BrowserKindInfo {
  placeholder: string;
  title: string;
  categories: readonly string[];
}

export const BrowserKinds: Readonly<Record<ModelBrowserKind, BrowserKindInfo>> = {
  image: { placeholder: "Search image models…", title: "Browse Fal Image Models", categories: ["text-to-image", "image-to-image"] },
  video: { placeholder: "Search video models…", title: "Browse Fal Video Models", categories: ["text-to-video", "image-to-video"] },
  text: {
    placeholder: "Search text models…",
    title: "Browse Fal Text Models",
    categories: ["text-to-text", "llm", "audio-to-text", "speech-to-text", "video-to-text"],
  },
  audio: { placeholder: "Search audio models…", title: "Browse Fal Audio Models", categories: ["text-to-speech", "text-to-audio"] },
};

export const NO_KIND_INFO = { placeholder: "Search Fal models…", title: "Browse Fal Models" } as const;

/** The chips of the dialog without a kind. */
export const FixedChips: readonly { label: string; category: string }[] = [
  { label: "Image", category: "text-to-image" },
  { label: "Video", category: "text-to-video" },
  { label: "Text", category: "text-to-text" },
  { label: "Audio", category: "text-to-speech" },
];

export const PAGE_SIZE = 24;
export const SEARCH_DELAY_MS = 400;

/** The chips shown: one per category of a kind that has several, the four fixed ones without a kind. */
export function chipsFor(kind: ModelBrowserKind | undefined): { label: string; category: string }[] {
  if (!kind) return [...FixedChips];
  const categories = BrowserKinds[kind].categories;
  return categories.length > 1 ? categories.map((category) => ({ label: chipLabel(category), category })) : [];
}

/** "text-to-image" reads "Text To Image", "llm" reads "Llm". */
export function chipLabel(category: string): string {
  return category
    .replaceAll("-", " ")
    .split(" ")
    .map((word) => (word ? word[0]!.toUpperCase() + word.slice(1) : word))
    .join(" ");
}

/** The categories one search asks: the chosen chip alone, else all of the kind's (none without a kind). */
export function categoriesToAsk(kind: ModelBrowserKind | undefined, chip: string | undefined): (string | undefined)[] {
  if (chip) return [chip];
  if (!kind) return [undefined];
  return [...BrowserKinds[kind].categories];
}

/** 24 for one category, else the ceiling of 24 over the count (12 each for two, 5 each for five). */
export function pageSizeFor(count: number): number {
  return count <= 1 ? PAGE_SIZE : Math.ceil(PAGE_SIZE / count);
}

export interface SearchEntry {
  endpoint_id: string;
}

/** Appends `pages` in order to `existing`, keeping the first entry for each endpoint id. */
export function joinEntries<E extends SearchEntry>(existing: readonly E[], pages: readonly (readonly E[])[]): E[] {
  const seen = new Set(existing.map((e) => e.endpoint_id));
  const joined = [...existing];
  for (const entry of pages.flat()) {
    if (seen.has(entry.endpoint_id)) continue;
    seen.add(entry.endpoint_id);
    joined.push(entry);
  }
  return joined;
}

/** Whether a reply says more entries follow: has_more when given, else a next cursor. */
export function replyHasMore(reply: { has_more?: boolean; next_cursor?: string | null }): boolean {
  return reply.has_more ?? !!reply.next_cursor;
}

/** A thumbnail address with width=320 and quality=60 unless it already names a width. */
export function thumbnailUrl(url: string): string {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return url;
  }
  if (parsed.searchParams.has("width")) return url;
  parsed.searchParams.set("width", "320");
  parsed.searchParams.set("quality", "60");
  return parsed.toString();
}

/**
 * Thumbnails come from the service's answer, which is outside input: only https addresses load,
 * and plain http only from the configured service origin on loopback (the test fake).
 */
export function isAllowedThumbnail(url: string, serviceOrigin: string | null | undefined): boolean {
  let parsed: URL;
  try {
    parsed = new URL(url);
  } catch {
    return false;
  }
  if (parsed.protocol === "https:") return true;
  if (parsed.protocol !== "http:" || !serviceOrigin) return false;
  try {
    const origin = new URL(serviceOrigin);
    const loopback = ["127.0.0.1", "localhost", "[::1]"].includes(origin.hostname);
    return loopback && parsed.origin === origin.origin;
  } catch {
    return false;
  }
}
