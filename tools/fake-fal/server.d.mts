export const REJECTED_KEY: string;

export type RecordedRequest = {
  method: string;
  path: string;
  query: [string, string][];
  rawQuery: string;
  headers: Record<string, string | string[] | undefined>;
  contentType: string;
  bodySize: number;
  body?: string;
};

export type ScriptedReply = { status: number; content_type?: string; body: unknown };
export type Scenario = { polls?: number; submit?: ScriptedReply; result?: ScriptedReply };

export class FakeFal {
  origin: string;
  port: number;
  requests: RecordedRequest[];
  scenarios: Map<string, Scenario>;
  models: unknown[];
  listen(port?: number): Promise<string>;
  close(): Promise<void>;
  reset(): void;
  /** Serves the bytes as /media/<name>; returns the URL. */
  addMedia(name: string, type: string, bytes: Uint8Array): string;
}

export function startFakeFal(port?: number): Promise<FakeFal>;
