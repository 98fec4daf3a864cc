// The user's settings. Plain settings persist in local storage; the two API keys live only in
// the platform's credential storage and are read once at start, before the first view.
import { create } from "zustand";
import { persist, type PersistStorage } from "zustand/middleware";
import {
  deleteCredential,
  errorText,
  guardedJsonStorage,
  pickKnown,
  readCredential,
  writeCredential,
  type CredentialProvider,
  type OnKeyringWaiting,
  type StoredRead,
} from "../../platform";
import { isRecord } from "../../core/isRecord";

export const SETTINGS_STORAGE_KEY = "tessaloom-settings";
export const SETTINGS_VERSION = 0;
export const DEFAULT_OUTPUT_DIRECTORY = "~/Documents/Tessaloom/Outputs";

/** The folder to name in a save: none while the setting holds the default (or nothing). */
export function chosenOutputFolder(outputDirectory: string): string | null {
  const folder = outputDirectory.trim();
  return folder === "" || folder === DEFAULT_OUTPUT_DIRECTORY ? null : outputDirectory;
}

export interface Settings {
  falApiKey: string | null;
  replicateApiKey: string | null;
  outputDirectory: string;
  uiScale: number;
  lastSeenVersion: string | null;
}

type StoredSettings = Pick<Settings, "outputDirectory" | "uiScale" | "lastSeenVersion">;
const STORED_KEYS = ["outputDirectory", "uiScale", "lastSeenVersion"] as const;
const LEGACY_KEY_MEMBERS = ["falApiKey", "replicateApiKey"] as const;

/** Scales outside this range make the window unusable (at 50 it shows a corner of one control). */
export const UI_SCALE_RANGE = { min: 0.5, max: 2 } as const;

/**
 * The stored settings member by member: a member outside its type or range is left out (so it
 * keeps its default) without touching the others. Keys of the earlier form pass through when
 * they are non-empty texts. An older version keeps every default.
 */
export function readStoredSettings(state: unknown, storedVersion: number | undefined): StoredRead<Partial<StoredSettings>> {
  if (storedVersion !== undefined && storedVersion < SETTINGS_VERSION) return { state: {}, lossless: state === undefined };
  if (!isRecord(state)) return { state: {}, lossless: state === undefined };
  const read: Partial<StoredSettings> & Partial<Record<(typeof LEGACY_KEY_MEMBERS)[number], string>> = {};
  const { outputDirectory, uiScale, lastSeenVersion } = state;
  if (typeof outputDirectory === "string" && outputDirectory.trim()) read.outputDirectory = outputDirectory;
  if (typeof uiScale === "number" && uiScale >= UI_SCALE_RANGE.min && uiScale <= UI_SCALE_RANGE.max) read.uiScale = uiScale;
  if (typeof lastSeenVersion === "string" || lastSeenVersion === null) read.lastSeenVersion = lastSeenVersion;
  for (const key of LEGACY_KEY_MEMBERS) {
    const value = state[key];
    if (typeof value === "string" && value) read[key] = value;
  }
  const lossless = STORED_KEYS.every((key) => state[key] === undefined || key in read);
  return { state: read, lossless };
}

/** A backup of the stored settings never keeps an API key in clear text. */
function withoutKeys(envelope: Record<string, unknown>): Record<string, unknown> {
  if (!isRecord(envelope.state)) return envelope;
  const state = { ...envelope.state };
  for (const key of LEGACY_KEY_MEMBERS) delete state[key];
  return { ...envelope, state };
}

export interface SettingsState extends Settings {
  /** Last failure of the credential storage (for the settings view), or null. Never holds a key. */
  credentialError: string | null;
  /** How many credential calls wait on a question the keyring asks the user (a password prompt). */
  keyringWaits: number;
  /**
   * Whether `falApiKey` is what the credential storage holds (or what the user set this run). Until
   * the start-up read has answered, a null key means "not known yet", not "none".
   */
  falApiKeyKnown: boolean;
  /** Sets the key for this run and writes its credential entry; resolves to whether the write worked. */
  setFalApiKey(key: string | null): Promise<boolean>;
  setReplicateApiKey(key: string | null): Promise<boolean>;
  setOutputDirectory(path: string): void;
  setUiScale(scale: number): void;
  setLastSeenVersion(version: string | null): void;
  /** The start-up read of both keys (see loadApiKeys below). */
  loadApiKeys(): Promise<void>;
}

const FIELD: Record<CredentialProvider, "falApiKey" | "replicateApiKey"> = {
  fal: "falApiKey",
  replicate: "replicateApiKey",
};

/**
 * A settings store. What it tracks between its persistence and the start-up read of the keys
 * (keys found in an earlier version's stored value, whether a stored member changed) lives in
 * this closure, not in module state.
 */
export function createSettingsStore() {
  // Keys found in the stored value of an earlier version, waiting to move to the credential storage.
  let legacyKeys: Partial<Record<CredentialProvider, string>> = {};
  // Only a change of a stored member rewrites the stored value: reading the keys at start must not
  // replace a value this version could not use (it stays until the user changes a setting).
  let storedMembersChanged = false;
  let forceNextWrite = false;
  // A value of a newer version is never rewritten at start, not even to drop a key found in it.
  let storedIsNewer = false;

  function takeLegacyKeys(stored: unknown) {
    legacyKeys = {};
    if (typeof stored !== "object" || stored === null) return;
    const { falApiKey, replicateApiKey } = stored as Record<string, unknown>;
    if (typeof falApiKey === "string" && falApiKey) legacyKeys.fal = falApiKey;
    if (typeof replicateApiKey === "string" && replicateApiKey) legacyKeys.replicate = replicateApiKey;
  }

  const jsonStorage = guardedJsonStorage<StoredSettings>({
    version: SETTINGS_VERSION,
    read: (state, storedVersion) => {
      storedIsNewer = storedVersion !== undefined && storedVersion > SETTINGS_VERSION;
      return readStoredSettings(state, storedVersion) as StoredRead<StoredSettings>;
    },
    redactBackup: withoutKeys,
  });
  const settingsStorage: PersistStorage<StoredSettings> = {
    getItem: (name) => jsonStorage.getItem(name),
    setItem: (name, value) => {
      if (!storedMembersChanged && !forceNextWrite) return;
      forceNextWrite = false;
      jsonStorage.setItem(name, value);
    },
    removeItem: (name) => jsonStorage.removeItem(name),
  };

  const store = create<SettingsState>()(
    persist(
      (set, get) => {
        // A call that the keyring holds while it asks the user counts as waiting until it settles.
        function askingKeyring<T>(call: (onWaiting: OnKeyringWaiting) => Promise<T>): Promise<T> {
          let waiting = false;
          const onWaiting = () => {
            if (waiting) return;
            waiting = true;
            set((s) => ({ keyringWaits: s.keyringWaits + 1 }));
          };
          return call(onWaiting).finally(() => {
            if (waiting) set((s) => ({ keyringWaits: s.keyringWaits - 1 }));
          });
        }

        // A failed write keeps the key in memory for this run only; it never falls back to clear text.
        function storeCredential(provider: CredentialProvider, key: string | null): Promise<boolean> {
          const write = askingKeyring((onWaiting) =>
            key ? writeCredential(provider, key, onWaiting) : deleteCredential(provider, onWaiting),
          );
          return write.then(
            () => {
              set({ credentialError: null });
              return true;
            },
            (failure) => {
              const message = errorText(failure);
              console.error(`[settings] could not ${key ? "store" : "remove"} the ${provider} key: ${message}`);
              set({ credentialError: message });
              return false;
            },
          );
        }

        async function loadApiKeys(): Promise<void> {
          const found = legacyKeys;
          legacyKeys = {};
          await Promise.all(
            (["fal", "replicate"] as const).map(async (provider) => {
              const legacy = found[provider];
              if (legacy) {
                try {
                  await askingKeyring((onWaiting) => writeCredential(provider, legacy, onWaiting));
                } catch (failure) {
                  // Keep the key for this run; the stored value loses it at the next write either way.
                  console.error(`[settings] could not move the ${provider} key to the credential storage: ${errorText(failure)}`);
                  set({ credentialError: errorText(failure) });
                }
                if (!storedIsNewer) forceNextWrite = true; // rewrite the stored value without the key
                set({ [FIELD[provider]]: legacy, ...(provider === "fal" && { falApiKeyKnown: true }) });
                return;
              }
              const before = get()[FIELD[provider]];
              try {
                const key = await askingKeyring((onWaiting) => readCredential(provider, onWaiting));
                // A read that ends late must not undo a key the user set meanwhile.
                if (get()[FIELD[provider]] === before) set({ [FIELD[provider]]: key });
                if (provider === "fal") set({ falApiKeyKnown: true });
              } catch (failure) {
                console.error(`[settings] could not read the ${provider} key: ${errorText(failure)}`);
                set({ credentialError: errorText(failure) });
              }
            }),
          );
        }

        return {
          falApiKey: null,
          replicateApiKey: null,
          outputDirectory: DEFAULT_OUTPUT_DIRECTORY,
          uiScale: 1,
          lastSeenVersion: null,
          credentialError: null,
          keyringWaits: 0,
          falApiKeyKnown: false,

          setFalApiKey: (key) => {
            set({ falApiKey: key, falApiKeyKnown: true });
            return storeCredential("fal", key);
          },
          setReplicateApiKey: (key) => {
            set({ replicateApiKey: key });
            return storeCredential("replicate", key);
          },
          setOutputDirectory: (outputDirectory) => set({ outputDirectory }),
          setUiScale: (uiScale) => set({ uiScale }),
          setLastSeenVersion: (lastSeenVersion) => set({ lastSeenVersion }),
          loadApiKeys,
        };
      },
      {
        name: SETTINGS_STORAGE_KEY,
        version: SETTINGS_VERSION,
        storage: settingsStorage,
        partialize: (s): StoredSettings => ({
          outputDirectory: s.outputDirectory,
          uiScale: s.uiScale,
          lastSeenVersion: s.lastSeenVersion,
        }),
        merge: (stored, current) => {
          takeLegacyKeys(stored);
          return pickKnown(stored, current, STORED_KEYS);
        },
      },
    ),
  );

  store.subscribe((state, previous) => {
    storedMembersChanged = STORED_KEYS.some((key) => state[key] !== previous[key]);
  });
  return store;
}

export const useSettingsStore = createSettingsStore();

/**
 * The start-up read of both keys. Keys still found in the stored settings move to the credential
 * storage first; the stored value is then written again without them. Never rejects.
 */
export function loadApiKeys(): Promise<void> {
  return useSettingsStore.getState().loadApiKeys();
}
