// What must be ready before the first view: the imported-config cache, the stored stores (loaded
// when their modules load), the API keys and the stored interface scale (so the first view is
// drawn at its size). A keyring that never answers must not leave the
// window blank, so the wait for the keys is bounded; a late answer still fills them in.
import { dynamicConfigHandle } from "../core/models";
import { readItem, writeItem } from "../platform";
import { useProjectsStore } from "../features/projects";
import { loadApiKeys, useSettingsStore } from "../features/settings";
import { applyInterfaceScale } from "./interfaceScale";

export const API_KEY_READ_WAIT_MS = 5000;

export async function preparePage(keyWaitMs: number = API_KEY_READ_WAIT_MS): Promise<void> {
  useProjectsStore.getState(); // the stored projects are read when the store is first used
  dynamicConfigHandle.useStorage({ readItem, writeItem });
  dynamicConfigHandle.load();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const timeout = new Promise<void>((resolve) => {
    timer = setTimeout(() => {
      console.warn("[start] the credential storage did not answer in time; starting without the keys for now");
      resolve();
    }, keyWaitMs);
  });
  const scale = applyInterfaceScale(useSettingsStore.getState().uiScale);
  await Promise.race([Promise.all([loadApiKeys(), scale]), timeout]);
  clearTimeout(timer);
}
