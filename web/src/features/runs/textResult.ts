// The Text node's reading of a run result, and its progress per queue status.
import { joinTextOutput } from "./mediaUrls";

const TEXT_MEMBERS = ["text", "output", "result", "transcript", "transcription", "content"];

function isTextOrTextList(value: unknown): boolean {
  return typeof value === "string" || (Array.isArray(value) && value.every((item) => typeof item === "string"));
}

function asJson(value: unknown): string {
  try {
    return JSON.stringify(value, null, 2) ?? String(value);
  } catch {
    // Too deep to write out: say what it is rather than freeze or fail the run.
    return Array.isArray(value) ? "[…]" : "{…}";
  }
}

/** The text of a run result {data, requestId}. */
export function textFromRunResult(result: { data: unknown }): string {
  const data = result.data;
  if (typeof data === "object" && data !== null) {
    const record = data as Record<string, unknown>;
    if (!Array.isArray(data) && isTextOrTextList(record.output)) return joinTextOutput(record.output);
    const member = TEXT_MEMBERS.find((key) => Object.hasOwn(record, key));
    if (member === undefined) return asJson(data);
    const value = record[member];
    return typeof value === "string" ? value : asJson(data);
  }
  return String(data);
}

export function textProgressForStatus(status: unknown): number {
  const text = String(status ?? "").toLowerCase();
  if (text.includes("complete")) return 1;
  if (text.includes("progress")) return 0.6;
  if (text.includes("queue")) return 0.2;
  return 0.4;
}
