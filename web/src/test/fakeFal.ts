// Starts the loopback fake of the model service for a test file and points the
// page's service origin at it through a fake shell bridge.
import { Blob as NodeBlob, File as NodeFile } from "node:buffer";
import { afterAll, afterEach, beforeAll, beforeEach, vi } from "vitest";
import { startFakeFal, type FakeFal } from "../../../tools/fake-fal/server.mjs";
import { installFakeIpc, type FakeIpc } from "./fakeIpc";

export type FakeFalContext = { fake: FakeFal; ipc: FakeIpc };

export function useFakeFal(): FakeFalContext {
  const context = {} as FakeFalContext;
  beforeAll(async () => {
    context.fake = await startFakeFal();
  });
  afterAll(async () => {
    await context.fake.close();
  });
  beforeEach(() => {
    // jsdom's File is not a body that Node's fetch can send; the web view's is.
    vi.stubGlobal("File", NodeFile);
    vi.stubGlobal("Blob", NodeBlob);
    context.fake.reset();
    context.ipc = installFakeIpc({ falOrigin: context.fake.origin });
  });
  afterEach(() => {
    vi.unstubAllGlobals();
  });
  return context;
}
