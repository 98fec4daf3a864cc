// A stand-in for the shell's bridge. Handlers answer commands by name; a handler that throws
// (or returns a rejected promise) makes the call reject with a plain string, like the shell.
import type { IpcArgs, IpcBridge, ShellSettings } from "../platform/ipc";

export type FakeHandler = (args: IpcArgs) => unknown;

export interface FakeIpc {
  calls: { cmd: string; args: IpcArgs }[];
  handle(cmd: string, handler: FakeHandler): void;
  /** Messages sent so far per channel, and a way to push one as the shell would. */
  channels: ((message: unknown) => void)[];
  callsTo(cmd: string): IpcArgs[];
  uninstall(): void;
}

export function installFakeIpc(settings: Partial<ShellSettings> = {}): FakeIpc {
  const handlers = new Map<string, FakeHandler>();
  const fake: FakeIpc = {
    calls: [],
    channels: [],
    handle(cmd, handler) {
      handlers.set(cmd, handler);
    },
    callsTo(cmd) {
      return fake.calls.filter((c) => c.cmd === cmd).map((c) => c.args);
    },
    uninstall() {
      delete window.__TESSALOOM_IPC__;
    },
  };
  const bridge: IpcBridge = {
    settings,
    async invoke(cmd, args) {
      fake.calls.push({ cmd, args });
      const handler = handlers.get(cmd);
      if (!handler) throw `Command ${cmd} not found`;
      try {
        return await handler(args);
      } catch (e) {
        throw typeof e === "string" ? e : e instanceof Error ? e.message : String(e);
      }
    },
    channel(onMessage) {
      fake.channels.push(onMessage);
      return { __tessaloomChannel: fake.channels.length };
    },
  };
  window.__TESSALOOM_IPC__ = bridge;
  return fake;
}
