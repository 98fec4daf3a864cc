// Shared persistence rules of the stored stores: a compact {state, version} value in local
// storage, read synchronously when the store is created, writes that never throw into an action,
// and a merge that takes only the members a store names (anything else stored is ignored).
import { createJSONStorage, type PersistStorage } from "zustand/middleware";
import { safeStateStorage } from "./safeLocalStorage";

export function safeJsonStorage<S>(): PersistStorage<S> {
  // Only undefined when getting the storage throws, which the safe adapter never does.
  return createJSONStorage<S>(() => safeStateStorage)!;
}

export function pickKnown<T extends object>(stored: unknown, current: T, keys: readonly (keyof T)[]): T {
  if (typeof stored !== "object" || stored === null) return current;
  const merged = { ...current };
  for (const key of keys) {
    if (Object.prototype.hasOwnProperty.call(stored, key)) merged[key] = (stored as T)[key];
  }
  return merged;
}
