// Searching the hosted service's model list, and fetching one model with its schema.
import { falModelSearch, type ModelSearchEntry, type ModelSearchPage, type ModelSearchQuery } from "../runs";

export type FalModelSearchOptions = {
  query?: string;
  category?: string;
  cursor?: string;
  limit?: number;
  endpointId?: string;
  expandOpenApi?: boolean;
};

/** One page of the model list; options that are missing, empty, zero or false are not sent. */
export function searchFalModels(key: string, options: FalModelSearchOptions = {}): Promise<ModelSearchPage> {
  const query: ModelSearchQuery = {};
  if (options.query) query.q = options.query;
  if (options.category) query.category = options.category;
  if (options.cursor) query.cursor = options.cursor;
  if (options.limit) query.limit = String(options.limit);
  if (options.endpointId) query.endpoint_id = options.endpointId;
  if (options.expandOpenApi) query.expand = "openapi-3.0";
  return falModelSearch(key, query);
}

/** The model list's entry for one endpoint, or undefined when the service has none. */
export async function fetchFalModel(key: string, endpointId: string, expandOpenApi = false): Promise<ModelSearchEntry | undefined> {
  const page = await searchFalModels(key, { endpointId, expandOpenApi, limit: 1 });
  return page.models[0];
}
