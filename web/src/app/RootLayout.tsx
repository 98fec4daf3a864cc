// The frame around every page: the interface scale, the update context and dialog, the page's
// node runner, and the one toast area. It stays mounted across page changes.
import { useEffect, useMemo, useState } from "react";
import { Outlet } from "react-router";
import { NodeRunnerProvider } from "../features/runs";
import { useSettingsStore } from "../features/settings";
import {
  UpdateContext,
  UpdateDialog,
  openChangelog,
  useUpdateChecker,
  useVersionAnnouncement,
  type UpdateContextValue,
} from "../features/updates";
import { Toaster, UiProvider } from "../ui";
import { applyInterfaceScale } from "./interfaceScale";
import { createPageRunner } from "./pageRunner";

export function RootLayout() {
  const checker = useUpdateChecker();
  useVersionAnnouncement();
  const uiScale = useSettingsStore((s) => s.uiScale);
  const [updateDialogOpen, setUpdateDialogOpen] = useState(false);
  const [runner] = useState(() => createPageRunner());

  useEffect(() => void applyInterfaceScale(uiScale), [uiScale]);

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
    <UiProvider>
      <UpdateContext.Provider value={context}>
        <NodeRunnerProvider runner={runner}>
          <Outlet />
        </NodeRunnerProvider>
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
    </UiProvider>
  );
}
