// Where the page's requests to the hosted model service go, and which of them may
// carry the user's key. Every request of the service client passes through
// `createFalFetch`, so the rules live in this one place.

/** The service's own host names; a host matches when it is one of these or a subdomain. */
const SERVICE_DOMAINS = ["fal.run", "fal.ai", "fal.media"];

export const FAL_QUEUE_ORIGIN = "https://queue.fal.run";
export const FAL_MODEL_API_ORIGIN = "https://api.fal.ai";

export function isFalServiceUrl(url: URL): boolean {
  if (url.protocol !== "https:" || url.port !== "") return false;
  const host = url.hostname.toLowerCase();
  return SERVICE_DOMAINS.some((domain) => host === domain || host.endsWith(`.${domain}`));
}

function isLoopbackHost(hostname: string): boolean {
  return hostname === "localhost" || hostname === "[::1]" || /^127(\.\d{1,3}){3}$/.test(hostname);
}

/**
 * The origin that replaces the service's hosts, from the service-origin setting, or
 * null when unset. Only https, or plain http to a loopback address, is accepted; any
 * other value is ignored so that requests never go somewhere unexpected.
 */
export function parseServiceOrigin(setting: string | null | undefined): string | null {
  if (!setting) return null;
  let url: URL;
  try {
    url = new URL(setting);
  } catch {
    return null;
  }
  if (url.protocol === "https:" || (url.protocol === "http:" && isLoopbackHost(url.hostname))) return url.origin;
  return null;
}

/** The URL a request is really sent to: a service URL moves to the override origin with path and query kept. */
export function routeFalUrl(url: URL, overrideOrigin: string | null): URL {
  if (overrideOrigin === null || !isFalServiceUrl(url)) return url;
  return new URL(`${url.pathname}${url.search}`, overrideOrigin);
}

/** Whether a request to this URL may carry the user's key. */
export function mayCarryKey(url: URL, overrideOrigin: string | null): boolean {
  return overrideOrigin !== null ? url.origin === overrideOrigin : isFalServiceUrl(url);
}

/**
 * A fetch for the service client: routes service URLs to the override origin and
 * strips the Authorization header from any request leaving the service's hosts
 * (storage upload targets, or an endpoint given as a foreign URL).
 */
export function createFalFetch(baseFetch: typeof fetch, overrideOrigin: () => string | null): typeof fetch {
  return (input: RequestInfo | URL, init?: RequestInit) => {
    const origin = overrideOrigin();
    const request = input instanceof Request ? input : undefined;
    const requested = new URL(request ? request.url : String(input));
    const target = routeFalUrl(requested, origin);
    const headers = new Headers(init?.headers ?? request?.headers);
    if (!mayCarryKey(target, origin)) headers.delete("authorization");
    if (request) return baseFetch(new Request(target.href, request), { ...init, headers });
    return baseFetch(target.href, { ...init, headers });
  };
}
