// Progress of an update download, from the updater's channel events. Pure, so the arithmetic is
// tested on its own.
import type { UpdateProgress } from "./UpdateContext";

/** One message of the updater's download channel. */
export type UpdateEvent =
  | { event: "Started"; data?: { contentLength?: number | null } }
  | { event: "Progress"; data: { chunkLength: number } }
  | { event: "Finished"; data?: unknown };

export const INITIAL_PROGRESS: UpdateProgress = { downloaded: 0, total: null, percent: 0 };

function percentOf(downloaded: number, total: number | null): number | null {
  if (total === null || total === 0) return null;
  // A server may send more than it announced; the bar never goes past full.
  return Math.min(100, Math.round((downloaded * 100) / total));
}

function byteCount(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : null;
}

/** The progress after one channel message; anything that is not a known event leaves it as it is. */
export function applyUpdateEvent(progress: UpdateProgress | null, message: unknown): UpdateProgress {
  const previous = progress ?? INITIAL_PROGRESS;
  if (typeof message !== "object" || message === null) return previous;
  const { event, data } = message as { event?: unknown; data?: Record<string, unknown> };
  switch (event) {
    case "Started":
      return { downloaded: 0, total: byteCount(data?.contentLength), percent: 0 };
    case "Progress": {
      const chunk = byteCount(data?.chunkLength);
      if (chunk === null) return previous;
      const downloaded = previous.downloaded + chunk;
      return { downloaded, total: previous.total, percent: percentOf(downloaded, previous.total) };
    }
    case "Finished":
      return { ...previous, percent: 100 };
    default:
      return previous;
  }
}
