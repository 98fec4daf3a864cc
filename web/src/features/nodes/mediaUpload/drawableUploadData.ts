// Stored Media Upload data is outside input: the view draws a copy with every unreadable member
// at its default, and the stored data stays as it was.
import { initialNodeData, type MediaUploadNodeData, type RunState } from "../../../core/graph";
import { isRecord } from "../../../core/isRecord";

const RUN_STATES: readonly RunState[] = ["idle", "running", "success", "error"];
const KINDS = ["image", "video", "audio"] as const;

const text = (value: unknown, fallback: string) => (typeof value === "string" ? value : fallback);
const textOrNull = (value: unknown) => (typeof value === "string" ? value : null);

export function drawableUploadData(data: unknown): MediaUploadNodeData {
  const defaults = initialNodeData("MediaUploadNode") as MediaUploadNodeData;
  const raw = isRecord(data) ? data : {};
  return {
    ...(raw as Partial<MediaUploadNodeData>),
    kind: "MediaUploadNode",
    title: text(raw.title, defaults.title),
    runState: RUN_STATES.includes(raw.runState as RunState) ? (raw.runState as RunState) : "idle",
    progress: typeof raw.progress === "number" && Number.isFinite(raw.progress) ? Math.min(1, Math.max(0, raw.progress)) : 0,
    errorMessage: textOrNull(raw.errorMessage),
    outputType: KINDS.includes(raw.outputType as (typeof KINDS)[number]) ? (raw.outputType as (typeof KINDS)[number]) : "image",
    fileName: text(raw.fileName, ""),
    mimeType: text(raw.mimeType, ""),
    mediaUrl: textOrNull(raw.mediaUrl),
    replicateUrl: textOrNull(raw.replicateUrl),
  };
}
