// Choosing a file for a Media Upload node and copying it into the uploads folder. The page never
// reads the file: the back end copies it and the node keeps the copy's path.
import { MediaFileFilters, describeChosenFile, type UploadKind } from "./mediaFileTypes";

export const FAILED_TO_UPLOAD = "Failed to upload media";
export const MEDIA_MUST_BE_REUPLOADED = "Media must be re-uploaded";

export interface MediaCopyPatch {
  runState?: "idle" | "running" | "success" | "error";
  progress?: number;
  errorMessage?: string | null;
  outputType?: UploadKind;
  fileName?: string;
  mimeType?: string;
  mediaUrl?: string | null;
  replicateUrl?: string | null;
}

export interface MediaCopyDeps {
  /** The system's file dialog: one path, or null when the user cancelled. */
  openFileDialog(options: { multiple: false; directory: false; filters: typeof MediaFileFilters }): Promise<unknown>;
  copyToUploads(req: { node_id: string; source_path: string; file_name: string }): Promise<{ absolute_path: string }>;
  /** Id of the workflow open right now. */
  openWorkflowId(): string;
  updateNode(nodeId: string, patch: MediaCopyPatch): void;
}

// Copies in flight, by workflow and node: projects duplicated from one another share node ids.
const inFlight = new Set<string>();
const flightKey = (workflowId: string, nodeId: string) => `${workflowId}\u0000${nodeId}`;

export function isCopyInFlight(workflowId: string, nodeId: string): boolean {
  return inFlight.has(flightKey(workflowId, nodeId));
}

function failureText(failure: unknown): string {
  if (typeof failure === "string" && failure) return failure;
  if (failure instanceof Error && failure.message) return failure.message;
  return FAILED_TO_UPLOAD;
}

/**
 * Asks for a file and copies it. Writes go only to the workflow the copy started in; once another
 * workflow is open they are dropped (the copied file stays in the uploads folder).
 */
export async function pickAndCopyMedia(nodeId: string, deps: MediaCopyDeps): Promise<void> {
  const workflowId = deps.openWorkflowId();
  const write = (patch: MediaCopyPatch) => {
    if (deps.openWorkflowId() === workflowId) deps.updateNode(nodeId, patch);
  };
  const key = flightKey(workflowId, nodeId);
  let started = false;
  try {
    const chosen = await deps.openFileDialog({ multiple: false, directory: false, filters: MediaFileFilters });
    if (typeof chosen !== "string" || !chosen) return;
    const { fileName, kind, mimeType } = describeChosenFile(chosen);
    started = true;
    inFlight.add(key);
    write({ runState: "running", progress: 0, errorMessage: null, outputType: kind, fileName, mimeType });
    const copied = await deps.copyToUploads({ node_id: nodeId, source_path: chosen, file_name: fileName });
    write({
      runState: "success",
      progress: 1,
      errorMessage: null,
      mediaUrl: copied.absolute_path,
      replicateUrl: copied.absolute_path,
    });
  } catch (failure) {
    write({ runState: "error", errorMessage: failureText(failure) });
  } finally {
    if (started) inFlight.delete(key);
  }
}

/**
 * What a node shown on the canvas must change before it is usable, or nothing:
 * - a stored "blob:" address died with the page that made it;
 * - a node saved while its copy ran has no copy behind it after a reload; it goes back to idle
 *   and keeps the media it had (its kind and type follow that media again).
 */
export function repairUploadNode(
  workflowId: string,
  nodeId: string,
  data: { runState: string; mediaUrl: string | null; fileName: string; mimeType: string; outputType: string },
): MediaCopyPatch | undefined {
  if (data.mediaUrl?.startsWith("blob:")) {
    return {
      runState: "idle",
      progress: 0,
      mediaUrl: null,
      replicateUrl: null,
      errorMessage: MEDIA_MUST_BE_REUPLOADED,
      fileName: "",
      mimeType: "",
    };
  }
  if (data.runState === "running" && !isCopyInFlight(workflowId, nodeId)) {
    if (!data.mediaUrl) return { runState: "idle", progress: 0 };
    const media = describeChosenFile(data.mediaUrl);
    return {
      runState: "idle",
      progress: 0,
      ...(data.outputType === media.kind && data.mimeType === media.mimeType
        ? {}
        : { outputType: media.kind, mimeType: media.mimeType, fileName: media.fileName }),
    };
  }
  return undefined;
}
