// One model-browser search over its categories, and the "load more" that continues it. Each
// category keeps its own cursor: one category's cursor means nothing to another.
import { joinEntries, pageSizeFor, replyHasMore, type SearchEntry } from "./modelBrowserRules";

export interface SearchRequest {
  query?: string;
  category?: string;
  cursor?: string;
  limit: number;
}

export interface SearchReply<E> {
  models: E[];
  next_cursor?: string | null;
  has_more?: boolean;
}

export type SearchCall<E> = (request: SearchRequest) => Promise<SearchReply<E>>;

/** Where a category stands after its last page: its cursor while more entries follow, else null. */
export interface CategoryState {
  category: string | undefined;
  cursor: string | null;
}

export interface SearchResult<E> {
  models: E[];
  categories: CategoryState[];
  /** Categories that can continue, each with its own cursor. */
  hasMore: boolean;
  /** Page size of this search, kept for its later pages. */
  limit: number;
}

function continued(category: string | undefined, reply: SearchReply<unknown>): CategoryState {
  return { category, cursor: replyHasMore(reply) && reply.next_cursor ? reply.next_cursor : null };
}

function settle<E>(models: E[], categories: CategoryState[], limit: number): SearchResult<E> {
  return { models, categories, hasMore: categories.some((c) => c.cursor !== null), limit };
}

/** The first page of every category, asked side by side and joined in category order. */
export async function firstPage<E extends SearchEntry>(
  call: SearchCall<E>,
  query: string,
  categories: (string | undefined)[],
): Promise<SearchResult<E>> {
  const limit = pageSizeFor(categories.length);
  const replies = await Promise.all(categories.map((category) => call(request(query, category, undefined, limit))));
  return settle(
    joinEntries([], replies.map((r) => r.models)),
    categories.map((category, i) => continued(category, replies[i]!)),
    limit,
  );
}

/** The next page of every category that has one, appended without listing an endpoint twice. */
export async function nextPage<E extends SearchEntry>(call: SearchCall<E>, query: string, current: SearchResult<E>): Promise<SearchResult<E>> {
  const open = current.categories.filter((c) => c.cursor !== null);
  const replies = await Promise.all(open.map((c) => call(request(query, c.category, c.cursor!, current.limit))));
  const byCategory = new Map(open.map((c, i) => [c.category, replies[i]!]));
  const categories = current.categories.map((c) => {
    const reply = byCategory.get(c.category);
    return reply ? continued(c.category, reply) : c;
  });
  return settle(joinEntries(current.models, replies.map((r) => r.models)), categories, current.limit);
}

function request(query: string, category: string | undefined, cursor: string | undefined, limit: number): SearchRequest {
  const r: SearchRequest = { limit };
  if (query) r.query = query;
  if (category) r.category = category;
  if (cursor) r.cursor = cursor;
  return r;
}
