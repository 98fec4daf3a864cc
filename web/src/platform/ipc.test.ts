import { describe, expect, it } from "vitest";
import { BRIDGE_UNAVAILABLE, errorText, invoke, shellSettings } from "./ipc";
import { installFakeIpc } from "../test/fakeIpc";

describe("ipc", () => {
  it("passes command and arguments through and resolves with the reply", async () => {
    const ipc = installFakeIpc({ falOrigin: "http://127.0.0.1:9" });
    ipc.handle("get_media_server_port", () => 4321);
    await expect(invoke<number>("get_media_server_port")).resolves.toBe(4321);
    expect(ipc.calls).toEqual([{ cmd: "get_media_server_port", args: {} }]);
    expect(shellSettings().falOrigin).toBe("http://127.0.0.1:9");
  });

  it("rejects with plain strings, also without a bridge", async () => {
    const ipc = installFakeIpc();
    ipc.handle("boom", () => {
      throw "Failed to save: disk full";
    });
    await expect(invoke("boom")).rejects.toBe("Failed to save: disk full");
    await expect(invoke("nobody")).rejects.toBe("Command nobody not found");
    ipc.uninstall();
    await expect(invoke("x")).rejects.toBe(BRIDGE_UNAVAILABLE);
    expect(shellSettings()).toEqual({});
  });

  it("reads failure texts of every shape", () => {
    expect(errorText("plain")).toBe("plain");
    expect(errorText(new Error("boxed"))).toBe("boxed");
    expect(errorText({ message: "object" })).toBe("object");
    expect(errorText({ code: 3 })).toBe('{"code":3}');
  });
});
