// Announces a newly installed version once, at its first start: the version last seen is kept
// in the settings, and the very first start only records it.
import { useEffect } from "react";
import { invoke } from "../../platform";
import { useSettingsStore } from "../settings";
import { toast } from "../../ui/toast";
import { openChangelog } from "./changelog";

export const ANNOUNCEMENT_DURATION_MS = 6000;

export function useVersionAnnouncement(): void {
  useEffect(() => {
    let active = true;
    invoke("plugin:app|version", {}).then(
      (version) => {
        if (!active || typeof version !== "string" || version === "") return;
        const { lastSeenVersion, setLastSeenVersion } = useSettingsStore.getState();
        if (lastSeenVersion === version) return;
        if (lastSeenVersion !== null) {
          toast.success(`Updated to v${version}`, {
            description: "See what's new in this release.",
            action: { label: "View changelog", onClick: () => openChangelog(version) },
            duration: ANNOUNCEMENT_DURATION_MS,
          });
        }
        setLastSeenVersion(version);
      },
      () => {},
    );
    return () => {
      active = false;
    };
  }, []);
}
