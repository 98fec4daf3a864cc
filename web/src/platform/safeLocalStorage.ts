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

/** Returns false (after logging) when the value could not be stored. */
export function writeItem(key: string, value: string): boolean {
  try {
    const s = storage();
    if (!s) return false;
    s.setItem(key, value);
    return true;
  } catch (e) {
    console.error(`[storage] could not write "${key}":`, e);
    return false;
  }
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
