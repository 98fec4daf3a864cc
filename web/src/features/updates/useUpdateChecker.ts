// The update checker of the root layout: one check at mount and one every 12 hours, and the
// install of a held update followed by the restart into the new version.
import { useCallback, useEffect, useRef, useState } from "react";
import { channel, invoke } from "../../platform";
import type { UpdateHandle, UpdateProgress, UpdateStatus } from "./UpdateContext";
import { applyUpdateEvent, INITIAL_PROGRESS } from "./updateProgress";

export const UPDATE_CHECK_INTERVAL_MS = 43_200_000;

export interface UpdateChecker {
  status: UpdateStatus;
  update: UpdateHandle | null;
  progress: UpdateProgress | null;
  checkForUpdates(): Promise<void>;
  installUpdate(): Promise<void>;
}

function isUpdateHandle(value: unknown): value is UpdateHandle {
  return typeof value === "object" && value !== null && typeof (value as { rid?: unknown }).rid === "number";
}

export function useUpdateChecker(): UpdateChecker {
  const [status, setStatus] = useState<UpdateStatus>("idle");
  const [update, setUpdate] = useState<UpdateHandle | null>(null);
  const [progress, setProgress] = useState<UpdateProgress | null>(null);
  const updateRef = useRef<UpdateHandle | null>(null);
  // True from "Update now" until the install call and the restart have answered. While it is
  // set no second install starts, and checks leave the status and the held update alone, so
  // a timer check during a download cannot offer "Update now" again.
  const installingRef = useRef(false);

  const checkForUpdates = useCallback(async () => {
    if (installingRef.current) return;
    setStatus("checking");
    try {
      const found = await invoke("plugin:updater|check", {});
      if (installingRef.current) return;
      const held = isUpdateHandle(found) ? found : null;
      updateRef.current = held;
      setUpdate(held);
      setStatus(held ? "available" : "idle");
    } catch {
      // A failed check keeps an update found earlier.
      if (!installingRef.current) setStatus("error");
    }
  }, []);

  const installUpdate = useCallback(async () => {
    const held = updateRef.current;
    if (!held || installingRef.current) return;
    installingRef.current = true;
    setStatus("downloading");
    setProgress(INITIAL_PROGRESS);
    try {
      const onEvent = channel((message) => setProgress((previous) => applyUpdateEvent(previous, message)));
      await invoke("plugin:updater|download_and_install", { onEvent, rid: held.rid });
      await invoke("plugin:process|restart", {});
    } catch {
      // The update stays held and the progress as it was; "Update now" works again.
      setStatus("error");
    } finally {
      installingRef.current = false;
    }
  }, []);

  useEffect(() => {
    void checkForUpdates();
    const timer = setInterval(() => void checkForUpdates(), UPDATE_CHECK_INTERVAL_MS);
    return () => clearInterval(timer);
  }, [checkForUpdates]);

  return { status, update, progress, checkForUpdates, installUpdate };
}
