// The platform's protected credential storage, reached through the shell's credentials
// plug-in. API keys live only there: never in local storage, never logged.
import { invoke } from "./commands";
import { channel, hasBridge } from "./ipc";

export type CredentialProvider = "fal" | "replicate";

/**
 * Called when the keyring starts asking the user something (a password to unlock or create a
 * keyring): the call then waits as long as the user takes.
 */
export type OnKeyringWaiting = () => void;

/** The channel that hears the shell's "WaitingForKeyring" event, when someone listens. */
function keyringEvents(onWaiting: OnKeyringWaiting | undefined): { onEvent?: unknown } {
  if (!onWaiting || !hasBridge()) return {};
  const onEvent = channel((message) => {
    if (typeof message === "object" && message !== null && (message as { event?: unknown }).event === "WaitingForKeyring") onWaiting();
  });
  return { onEvent };
}

/** The stored key, or null when there is none. Rejects with the plug-in's text. */
export async function readCredential(provider: CredentialProvider, onWaiting?: OnKeyringWaiting): Promise<string | null> {
  const value = await invoke("plugin:credentials|get", { provider, ...keyringEvents(onWaiting) });
  return typeof value === "string" && value !== "" ? value : null;
}

export async function writeCredential(provider: CredentialProvider, key: string, onWaiting?: OnKeyringWaiting): Promise<void> {
  await invoke("plugin:credentials|set", { provider, key, ...keyringEvents(onWaiting) });
}

export async function deleteCredential(provider: CredentialProvider, onWaiting?: OnKeyringWaiting): Promise<void> {
  await invoke("plugin:credentials|delete", { provider, ...keyringEvents(onWaiting) });
}
