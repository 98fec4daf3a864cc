export {
  DEFAULT_OUTPUT_DIRECTORY,
  SETTINGS_STORAGE_KEY,
  SETTINGS_VERSION,
  chosenOutputFolder,
  createSettingsStore,
  loadApiKeys,
  useSettingsStore,
  type Settings,
  type SettingsState,
} from "./settingsStore";
export { SettingsPage } from "./SettingsPage";
