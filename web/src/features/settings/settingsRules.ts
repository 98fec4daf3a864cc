// The settings page's fixed tables.

export type SettingsSectionKey = "api-keys" | "voices" | "output" | "display";

export const SettingsSections: readonly { key: SettingsSectionKey; label: string }[] = [
  { key: "api-keys", label: "API Keys" },
  { key: "voices", label: "Voice Library" },
  { key: "output", label: "Output" },
  { key: "display", label: "Display" },
];

export const UiScaleOptions: readonly { value: number; label: string }[] = [
  { value: 0.75, label: "75%" },
  { value: 0.85, label: "85%" },
  { value: 0.9, label: "90%" },
  { value: 1, label: "100%" },
  { value: 1.1, label: "110%" },
  { value: 1.15, label: "115%" },
  { value: 1.25, label: "125%" },
  { value: 1.5, label: "150%" },
];

export const SAVED_FEEDBACK_MS = 2000;
export const KEYRING_FAILURE = "Could not store the key in the system keyring";
export const KEYRING_WAITING = "Waiting for the system keyring…";
