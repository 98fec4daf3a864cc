// Reading a page of the model search's reply. The reply is outside input: an entry that cannot be
// read is dropped and the rest are shown, and a metadata member of the wrong type is left out
// instead of reaching the views.
import { isRecord } from "../../core/isRecord";

/** One model of the search, as the views read it. */
export type ModelSearchEntry = {
  endpoint_id: string;
  metadata?: {
    display_name?: string;
    description?: string;
    category?: string;
    status?: string;
    thumbnail_url?: string;
    model_url?: string;
    updated_at?: string;
    tags?: string[];
  };
  openapi?: Record<string, unknown>;
};

export type ModelSearchPage = {
  models: ModelSearchEntry[];
  next_cursor?: string | null;
  has_more?: boolean;
};

type Metadata = NonNullable<ModelSearchEntry["metadata"]>;
const TEXT_MEMBERS = ["display_name", "description", "category", "status", "thumbnail_url", "model_url", "updated_at"] as const;

function readMetadata(value: Record<string, unknown>): Metadata {
  const metadata: Metadata = {};
  for (const member of TEXT_MEMBERS) {
    const text = value[member];
    if (typeof text === "string") metadata[member] = text;
  }
  if (Array.isArray(value.tags)) metadata.tags = value.tags.filter((tag): tag is string => typeof tag === "string");
  return metadata;
}

function readEntry(value: unknown): ModelSearchEntry | null {
  if (!isRecord(value) || typeof value.endpoint_id !== "string" || !value.endpoint_id) return null;
  const entry: ModelSearchEntry = { endpoint_id: value.endpoint_id };
  if (isRecord(value.metadata)) entry.metadata = readMetadata(value.metadata);
  if (isRecord(value.openapi)) entry.openapi = value.openapi;
  return entry;
}

/** The page, or null when the reply is no page at all (no list of models). */
export function readSearchPage(value: unknown): ModelSearchPage | null {
  if (!isRecord(value) || !Array.isArray(value.models)) return null;
  const page: ModelSearchPage = {
    models: value.models.map(readEntry).filter((entry): entry is ModelSearchEntry => entry !== null),
  };
  if (typeof value.next_cursor === "string" || value.next_cursor === null) page.next_cursor = value.next_cursor;
  if (typeof value.has_more === "boolean") page.has_more = value.has_more;
  return page;
}
