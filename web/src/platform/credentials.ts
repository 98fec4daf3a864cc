// The platform's protected credential storage, reached through the shell's credentials
// plug-in. API keys live only there: never in local storage, never logged.
import { invoke } from "./commands";

export type CredentialProvider = "fal" | "replicate";

/** The stored key, or null when there is none. Rejects with the plug-in's text. */
export async function readCredential(provider: CredentialProvider): Promise<string | null> {
  const value = await invoke("plugin:credentials|get", { provider });
  return typeof value === "string" && value !== "" ? value : null;
}

export async function writeCredential(provider: CredentialProvider, key: string): Promise<void> {
  await invoke("plugin:credentials|set", { provider, key });
}

export async function deleteCredential(provider: CredentialProvider): Promise<void> {
  await invoke("plugin:credentials|delete", { provider });
}
