// The page's interface to the hosted model service: credentials, the queue run,
// storage uploads and the model search. The client library does the queue
// protocol; requests go through `createFalFetch` for routing and key scoping.
// No module state: each runtime holds its own service with its own key.
import type { FalClient } from "@fal-ai/client";
import { createFalFetch, FAL_MODEL_API_ORIGIN, parseServiceOrigin } from "./falRouting";
import { shellSettings } from "../../platform";
import { readSearchPage, type ModelSearchPage } from "./modelSearchReply";

export type { ModelSearchEntry, ModelSearchPage } from "./modelSearchReply";

export type QueueStatusUpdate = { status: string; [key: string]: unknown };

export type RunResult = { data: unknown; requestId: string };

export type QueueRunOptions = {
  logs?: boolean;
  onQueueUpdate?: (update: QueueStatusUpdate) => void;
};

export type ValidationIssue = { loc: string[]; msg: string; type: string };

/** Query of the model search; keys are sent in this order, each only when given. */
export type ModelSearchQuery = {
  q?: string;
  category?: string;
  cursor?: string;
  limit?: string;
  endpoint_id?: string;
  expand?: "openapi-3.0";
};

/** The hosted service's queue and storage, keyed by the user's key; one per generation runtime. */
export interface FalService {
  /** Every later request of the client carries Authorization "Key " + key. */
  setCredentials(key: string): void;
  /** Queues the input for the endpoint, reports each status reply, and resolves to the output. */
  queueRun(endpointId: string, input: Record<string, unknown>, options?: QueueRunOptions): Promise<RunResult>;
  /** Stores the bytes on the service under the name; resolves to the stored copy's URL. */
  storageUpload(bytes: Uint8Array, fileName: string): Promise<string>;
}

export interface FalServiceOptions {
  /** The fetch under the routing layer (tests hand in a fake). */
  fetch?: typeof fetch;
  /** Where service requests go instead of the service itself (the shell's setting by default). */
  serviceOrigin?: () => string | null;
}

function shellServiceOrigin(): string | null {
  return parseServiceOrigin(shellSettings().falOrigin);
}

function routedFetch(options: FalServiceOptions = {}): typeof fetch {
  const base = options.fetch ?? ((...args: Parameters<typeof fetch>) => globalThis.fetch(...args));
  return createFalFetch(base, options.serviceOrigin ?? shellServiceOrigin);
}

export function createFalService(options: FalServiceOptions = {}): FalService {
  let credentials: string | undefined;
  let client: Promise<FalClient> | undefined;
  const falFetch = routedFetch(options);
  // The client library loads at the first run, not with the page.
  const falClient = (): Promise<FalClient> =>
    (client ??= import("@fal-ai/client").then(({ createFalClient }) =>
      createFalClient({
        credentials: () => credentials ?? "",
        fetch: falFetch,
        // A desktop app holds the user's own key; the browser-exposure warning does not apply.
        suppressLocalCredentialsWarning: true,
      }),
    ));

  return {
    setCredentials(key) {
      credentials = key;
    },
    async queueRun(endpointId, input, runOptions = {}) {
      const result = await (await falClient()).subscribe(endpointId, {
        input,
        logs: runOptions.logs ?? true,
        onQueueUpdate: runOptions.onQueueUpdate as ((update: unknown) => void) | undefined,
      });
      return { data: result.data, requestId: result.requestId };
    },
    async storageUpload(bytes, fileName) {
      // No content type: the client then sends the file as application/octet-stream.
      const file = new File([bytes as BlobPart], fileName);
      return (await falClient()).storage.upload(file);
    },
  };
}

const SEARCH_KEYS: (keyof ModelSearchQuery)[] = ["q", "category", "cursor", "limit", "endpoint_id", "expand"];

/** GET /v1/models on the model API with the given query keys in their fixed order. */
export async function falModelSearch(key: string, query: ModelSearchQuery, options: FalServiceOptions = {}): Promise<ModelSearchPage> {
  const params = new URLSearchParams();
  for (const name of SEARCH_KEYS) {
    const value = query[name];
    if (value !== undefined) params.append(name, value);
  }
  const search = params.toString();
  const response = await routedFetch(options)(`${FAL_MODEL_API_ORIGIN}/v1/models${search ? `?${search}` : ""}`, {
    method: "GET",
    headers: { Authorization: `Key ${key}`, Accept: "application/json" },
  });
  if (!response.ok) throw new Error(`Fal model search failed (${response.status})`);
  let body: unknown;
  try {
    body = await response.json();
  } catch {
    throw new Error("Fal model search returned a reply that is not JSON");
  }
  const page = readSearchPage(body);
  if (!page) throw new Error("Fal model search returned a reply of an unexpected shape");
  return page;
}
