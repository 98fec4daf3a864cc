// The update checker's state as the root layout holds it. The periodic check and the install
// are added by the updater; until then no update is ever held.
import type { UpdateHandle, UpdateProgress, UpdateStatus } from "./UpdateContext";

export interface UpdateChecker {
  status: UpdateStatus;
  update: UpdateHandle | null;
  progress: UpdateProgress | null;
  checkForUpdates(): Promise<void>;
  installUpdate(): Promise<void>;
}

const idle: UpdateChecker = {
  status: "idle",
  update: null,
  progress: null,
  checkForUpdates: async () => {},
  installUpdate: async () => {},
};

export function useUpdateChecker(): UpdateChecker {
  return idle;
}
