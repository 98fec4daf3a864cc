export {
  UpdateContext,
  useUpdateContext,
  type UpdateContextValue,
  type UpdateHandle,
  type UpdateProgress,
  type UpdateStatus,
} from "./UpdateContext";
export { UpdateDialog } from "./UpdateDialog";
export { UpdatePill } from "./UpdatePill";
export { changelogUrl, openChangelog } from "./changelog";
export { UPDATE_CHECK_INTERVAL_MS, useUpdateChecker, type UpdateChecker } from "./useUpdateChecker";
export { ANNOUNCEMENT_DURATION_MS, useVersionAnnouncement } from "./useVersionAnnouncement";
