// Shared persistence rules of the stored stores: a compact {state, version} value in local
// storage, read synchronously when the store is created, writes that never throw into an action,
// and a merge that takes only the members a store names (anything else stored is ignored).
//
// A stored value is outside input: the store reads it member by member, and a value this build
// cannot take whole (not JSON, a bad member, an entry set aside, a newer version) is never
// overwritten before its original text has been copied under a backup key.
import { createJSONStorage, type PersistStorage, type StorageValue } from "zustand/middleware";
import { readItem, safeStateStorage, writeItem, writeItemOutcome, type WriteOutcome } from "./safeLocalStorage";
import { isRecord } from "../core/isRecord";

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

/** What a store made of its stored `state`. */
export interface StoredRead<S> {
  state: S;
  /** False when rewriting `state` would lose something that was stored (a bad member, an entry set aside). */
  lossless: boolean;
  /** Write the read state back at once (after a migration from an older version). */
  rewriteNow?: boolean;
}

export interface GuardedStorageOptions<S> {
  version: number;
  /** Reads the stored `state` member by member; `storedVersion` is undefined when the value has none. Never throws. */
  read(state: unknown, storedVersion: number | undefined): StoredRead<S>;
  /** The envelope as it may be kept in a backup (e.g. without secrets that must not stay in clear text). */
  redactBackup?(envelope: Record<string, unknown>): Record<string, unknown>;
  /** Told how every write went, so that a failed one is never shown as saved. */
  onWrite?(outcome: WriteOutcome): void;
}

/** The first of "<key>-backup", "<key>-backup-2", ... that is free or already holds this text. */
export function backupOriginal(key: string, text: string): boolean {
  for (let n = 1; ; n++) {
    const backupKey = n === 1 ? `${key}-backup` : `${key}-backup-${n}`;
    const existing = readItem(backupKey);
    if (existing === text) return true;
    if (existing === null) return writeItem(backupKey, text);
  }
}

/**
 * Persist storage that reads through `options.read` and protects a stored value it could not take
 * whole: the first write after such a read copies the original text to a backup key, and when that
 * copy fails the value is left as it is (the state stays in memory; the next change tries again).
 * A value of a newer version is never written at start.
 */
export function guardedJsonStorage<S>(options: GuardedStorageOptions<S>): PersistStorage<S> {
  let unsavedOriginal: { key: string; text: string } | null = null;

  function protect(key: string, text: string, envelope?: Record<string, unknown>) {
    const kept = envelope && options.redactBackup ? JSON.stringify(options.redactBackup(envelope)) : text;
    unsavedOriginal = { key, text: kept };
  }

  function write(name: string, value: StorageValue<S>) {
    if (unsavedOriginal && unsavedOriginal.key === name) {
      if (!backupOriginal(name, unsavedOriginal.text)) {
        console.error(`[storage] could not back up "${name}"; leaving the stored value unchanged`);
        options.onWrite?.({
          ok: false,
          reason: "The stored value could not be copied aside before being replaced, so it was left as it was.",
        });
        return;
      }
      unsavedOriginal = null;
    }
    const outcome = writeItemOutcome(name, JSON.stringify(value));
    options.onWrite?.(outcome);
  }

  return {
    getItem(name) {
      unsavedOriginal = null;
      const text = readItem(name);
      if (text === null) return null;
      let envelope: unknown;
      try {
        envelope = JSON.parse(text);
      } catch {
        console.error(`[storage] "${name}" is not JSON; starting from defaults and keeping it until the next change`);
        protect(name, text);
        return null;
      }
      if (!isRecord(envelope)) {
        protect(name, text);
        return null;
      }
      const storedVersion = typeof envelope.version === "number" ? envelope.version : undefined;
      const read = options.read(envelope.state, storedVersion);
      const newer = storedVersion !== undefined && storedVersion > options.version;
      if (newer || !read.lossless) protect(name, text, envelope);
      const value: StorageValue<S> = { state: read.state, version: options.version };
      if (read.rewriteNow && !newer) write(name, value);
      return value;
    },
    setItem: write,
    removeItem: (name) => safeStateStorage.removeItem(name),
  };
}
