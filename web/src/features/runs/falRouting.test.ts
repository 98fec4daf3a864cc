import { describe, expect, it } from "vitest";
import { createFalFetch, parseServiceOrigin } from "./falRouting";

type Sent = { url: string; authorization: string | null };

function recordingFetch(sent: Sent[]): typeof fetch {
  return async (input, init) => {
    sent.push({ url: String(input), authorization: new Headers(init?.headers).get("authorization") });
    return new Response("{}");
  };
}

async function send(url: string, origin: string | null): Promise<Sent> {
  const sent: Sent[] = [];
  await createFalFetch(recordingFetch(sent), () => origin)(url, { headers: { Authorization: "Key k" } });
  return sent[0]!;
}

describe("service routing", () => {
  it.each([
    ["the queue keeps the key", "https://queue.fal.run/fal-ai/flux/dev?x=1", null, "https://queue.fal.run/fal-ai/flux/dev?x=1", "Key k"],
    ["the model API keeps the key", "https://api.fal.ai/v1/models?q=a+b", null, "https://api.fal.ai/v1/models?q=a+b", "Key k"],
    ["an upload target on another host loses it", "https://storage.example.com/put?sig=1", null, "https://storage.example.com/put?sig=1", null],
    ["a look-alike host loses it", "https://fal.ai.evil.example/x", null, "https://fal.ai.evil.example/x", null],
    ["plain http to the service loses it", "http://queue.fal.run/x", null, "http://queue.fal.run/x", null],
    ["the override origin takes the service's path and query", "https://rest.fal.ai/storage/upload/initiate?storage_type=v3", "http://127.0.0.1:9000", "http://127.0.0.1:9000/storage/upload/initiate?storage_type=v3", "Key k"],
    ["the override origin itself keeps the key", "http://127.0.0.1:9000/uploads/abc", "http://127.0.0.1:9000", "http://127.0.0.1:9000/uploads/abc", "Key k"],
    ["other hosts stay keyless under an override", "https://queue.fal.run.example/x", "http://127.0.0.1:9000", "https://queue.fal.run.example/x", null],
  ])("%s", async (_name, url, origin, expectedUrl, expectedAuth) => {
    expect(await send(url, origin)).toEqual({ url: expectedUrl, authorization: expectedAuth });
  });

  it.each([
    ["http://127.0.0.1:4010/", "http://127.0.0.1:4010"],
    ["http://localhost:4010/base", "http://localhost:4010"],
    ["https://fal.example.org", "https://fal.example.org"],
    ["http://192.168.1.2:4010", null],
    ["ftp://127.0.0.1", null],
    ["not a url", null],
    ["", null],
    [undefined, null],
  ])("accepts %s as the service origin: %s", (setting, expected) => {
    expect(parseServiceOrigin(setting)).toBe(expected);
  });
});
