// The frame around every page: the interface scale, the update context and dialog, and the
// one toast area. It stays mounted across page changes.
import { useEffect, useMemo, useState } from "react";
import { Outlet } from "react-router";
import { useSettingsStore } from "../features/settings";
import { Toaster } from "../ui/Toaster";
import { applyInterfaceScale } from "./interfaceScale";
import { UpdateContext, type UpdateContextValue } from "../features/updates";
import { openChangelog } from "../features/updates";
import { UpdateDialog } from "../features/updates";
import { useUpdateChecker } from "../features/updates";
import { useVersionAnnouncement } from "../features/updates";

export function RootLayout() {
  const checker = useUpdateChecker();
  useVersionAnnouncement();
  const uiScale = useSettingsStore((s) => s.uiScale);
  const [updateDialogOpen, setUpdateDialogOpen] = useState(false);

  useEffect(() => applyInterfaceScale(uiScale), [uiScale]);

  const context = useMemo<UpdateContextValue>(
    () => ({
      status: checker.status,
      update: checker.update,
      progress: checker.progress,
      isUpdateAvailable: checker.update !== null,
      openUpdateModal: () => setUpdateDialogOpen(true),
    }),
    [checker.status, checker.update, checker.progress],
  );

  return (
    <>
      <UpdateContext.Provider value={context}>
        <Outlet />
      </UpdateContext.Provider>
      {updateDialogOpen && (
        <UpdateDialog
          isOpen
          status={checker.status}
          update={checker.update}
          progress={checker.progress}
          onInstall={() => void checker.installUpdate()}
          onViewChangelog={() => openChangelog(checker.update?.version)}
          onOpenChange={setUpdateDialogOpen}
        />
      )}
      <Toaster />
    </>
  );
}
