// What every page may know about updates, provided by the root layout.
import { createContext, useContext } from "react";

export type UpdateStatus = "idle" | "checking" | "available" | "downloading" | "error";

/** What the updater plug-in's check returns when it offers an update. */
export interface UpdateHandle {
  available?: boolean;
  version: string;
  currentVersion?: string;
  date?: string | null;
  body?: string | null;
  rawJson?: unknown;
  /** Resource id under which the shell keeps the update for the download. */
  rid: number;
}

export interface UpdateProgress {
  downloaded: number;
  total: number | null;
  percent: number | null;
}

export interface UpdateContextValue {
  status: UpdateStatus;
  update: UpdateHandle | null;
  progress: UpdateProgress | null;
  isUpdateAvailable: boolean;
  openUpdateModal(): void;
}

export const UpdateContext = createContext<UpdateContextValue | null>(null);

export function useUpdateContext(): UpdateContextValue {
  const value = useContext(UpdateContext);
  if (!value) throw new Error("useUpdateContext must be used within the root route");
  return value;
}
