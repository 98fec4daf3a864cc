import { act, renderHook } from "@testing-library/react";
import { beforeEach, describe, expect, it } from "vitest";
import { installFakeIpc, type FakeIpc } from "../../test/fakeIpc";
import { useMediaServerUrl } from "./mediaServerUrl";

describe("useMediaServerUrl", () => {
  let ipc: FakeIpc;
  let answers: { resolve(port: number): void; reject(text: string): void }[];
  beforeEach(() => {
    answers = [];
    ipc = installFakeIpc();
    ipc.handle("get_media_server_port", () => new Promise((resolve, reject) => answers.push({ resolve, reject })));
  });

  it("passes web URLs at once, keeps the previous URL until a path's answer, and drops a stale answer", async () => {
    const { result, rerender } = renderHook(({ value }) => useMediaServerUrl(value), {
      initialProps: { value: "https://cdn.test/a.mp4" as string | null },
    });
    expect(result.current).toBe("https://cdn.test/a.mp4");

    rerender({ value: "/docs/a.mp4" });
    expect(result.current).toBe("https://cdn.test/a.mp4");
    rerender({ value: "/docs/b.mp4" });
    await act(async () => answers[0]!.resolve(1111));
    expect(result.current).toBe("https://cdn.test/a.mp4");
    await act(async () => answers[1]!.resolve(2222));
    expect(result.current).toBe("http://127.0.0.1:2222/%2Fdocs%2Fb.mp4");

    rerender({ value: null });
    expect(result.current).toBeUndefined();
    expect(ipc.callsTo("get_media_server_port")).toHaveLength(2);
  });

  it("a failed port request gives no URL", async () => {
    const { result } = renderHook(() => useMediaServerUrl("/docs/a.mp3"));
    await act(async () => answers[0]!.reject("media server not running"));
    expect(result.current).toBeUndefined();
  });
});
