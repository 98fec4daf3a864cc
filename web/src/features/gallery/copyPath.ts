// "Copy Path" and "Reveal in Explorer" both put the file's path on the clipboard, without feedback.
import type { GenerationRecord } from "./generations";

export function copyPath(record: Pick<GenerationRecord, "filePath">): void {
  navigator.clipboard?.writeText(record.filePath).catch((error: unknown) => console.warn("[gallery] Could not copy the path:", error));
}
