// The page's one door to the shell. Every call to the back end, the plug-ins and the
// shell-provided settings goes through here, so tests can swap the bridge for a fake.

export type IpcArgs = Record<string, unknown>;

/** Addresses and keys the shell resolved at start (built-in defaults, overridable by environment). */
export interface ShellSettings {
  replicateApiBase: string;
  falOrigin: string;
  updateEndpoint: string;
  updatePublicKey: string;
  websiteBase: string;
}

/** What the shell's user script defines on the window (frozen). */
export interface IpcBridge {
  invoke(cmd: string, args: IpcArgs): Promise<unknown>;
  /** Returns an opaque handle that may be passed as an argument value. */
  channel(onMessage: (message: unknown) => void): unknown;
  readonly settings?: Partial<ShellSettings>;
}

declare global {
  interface Window {
    __TESSALOOM_IPC__?: IpcBridge;
  }
}

export const BRIDGE_UNAVAILABLE = "The application bridge is not available";

function bridge(): IpcBridge | undefined {
  return typeof window === "undefined" ? undefined : window.__TESSALOOM_IPC__;
}

/** True when the page runs inside the shell (or a test installed a fake bridge). */
export function hasBridge(): boolean {
  return bridge() !== undefined;
}

/**
 * Calls a back-end command or a "plugin:..." command. Resolves with the reply value; rejects
 * with the failure text as a plain string, the way the shell does.
 */
export function invoke<T = unknown>(cmd: string, args: IpcArgs = {}): Promise<T> {
  const b = bridge();
  if (!b) return Promise.reject(BRIDGE_UNAVAILABLE);
  try {
    return b.invoke(cmd, args) as Promise<T>;
  } catch (e) {
    return Promise.reject(errorText(e));
  }
}

/** Opens a channel through which the shell sends messages (parsed JSON) to onMessage. */
export function channel<T = unknown>(onMessage: (message: T) => void): unknown {
  const b = bridge();
  if (!b) throw BRIDGE_UNAVAILABLE;
  return b.channel(onMessage as (message: unknown) => void);
}

/** The shell's settings; empty when running outside the shell. */
export function shellSettings(): Readonly<Partial<ShellSettings>> {
  return bridge()?.settings ?? {};
}

/** The text of a failure, whether the bridge rejected with a string or code threw an Error. */
export function errorText(failure: unknown): string {
  if (typeof failure === "string") return failure;
  if (failure instanceof Error) return failure.message;
  if (failure && typeof failure === "object" && "message" in failure) {
    const message = (failure as { message: unknown }).message;
    if (typeof message === "string") return message;
  }
  try {
    return JSON.stringify(failure) ?? String(failure);
  } catch {
    return String(failure);
  }
}
