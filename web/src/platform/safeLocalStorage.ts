// Local storage that never throws into the caller. A full quota, a storage that the web view
// refuses, or a missing window must not turn a store action into a failure: the state in memory
// stays right, the failure is logged, and the next write tries again with the whole value.

function storage(): Storage | undefined {
  try {
    return typeof window === "undefined" ? undefined : window.localStorage;
  } catch {
    return undefined;
  }
}

export function readItem(key: string): string | null {
  try {
    return storage()?.getItem(key) ?? null;
  } catch (e) {
    console.error(`[storage] could not read "${key}":`, e);
    return null;
  }
}

/** A write that did not happen leaves the stored value as it was; `reason` says why, for the user. */
export type WriteOutcome = { ok: true } | { ok: false; reason: string };

function isQuotaError(e: unknown): boolean {
  return e instanceof DOMException && (e.name === "QuotaExceededError" || e.code === 22);
}

const megabytes = (chars: number) => (chars / 1e6).toFixed(1);

export function writeFailureReason(e: unknown, value: string): string {
  if (isQuotaError(e)) return `Local storage is full (this write needs ${megabytes(value.length)} MB).`;
  const detail = e instanceof Error && e.message ? e.message : String(e);
  return `Local storage refused the write: ${detail}`;
}

/** Stores the value, or logs and says why it could not. Never throws. */
export function writeItemOutcome(key: string, value: string): WriteOutcome {
  try {
    const s = storage();
    if (!s) return { ok: false, reason: "Local storage is not available." };
    s.setItem(key, value);
    return { ok: true };
  } catch (e) {
    console.error(`[storage] could not write "${key}":`, e);
    return { ok: false, reason: writeFailureReason(e, value) };
  }
}

/** Returns false (after logging) when the value could not be stored. */
export function writeItem(key: string, value: string): boolean {
  return writeItemOutcome(key, value).ok;
}

/** The adapter for persisted stores: same guarantees, in the shape the persist middleware wants. */
export const safeStateStorage = {
  getItem: (key: string) => readItem(key),
  setItem: (key: string, value: string) => {
    writeItem(key, value);
  },
  removeItem: (key: string) => {
    try {
      storage()?.removeItem(key);
    } catch (e) {
      console.error(`[storage] could not remove "${key}":`, e);
    }
  },
};
