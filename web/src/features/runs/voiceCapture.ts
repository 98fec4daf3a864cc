// Finding the id of a cloned voice in a run result.
import { isProviderRef, modelIdOf, type ModelRef } from "../../core/models";

const VOICE_KEYS = ["voice_id", "voiceId", "voiceid", "speaker_id", "speakerId", "speaker"];

/** Results nest a few levels; deeper values are not searched (and cannot overflow the stack). */
const MAX_DEPTH = 64;

export function isVoiceCloningModel(ref: ModelRef): boolean {
  return isProviderRef(ref) && modelIdOf(ref).includes("voice-cloning");
}

function search(value: unknown, depth: number): string | undefined {
  if (typeof value !== "object" || value === null || depth > MAX_DEPTH) return undefined;
  if (Array.isArray(value)) {
    for (const item of value) {
      const found = search(item, depth + 1);
      if (found !== undefined) return found;
    }
    return undefined;
  }
  const record = value as Record<string, unknown>;
  for (const key of VOICE_KEYS) {
    const candidate = record[key];
    if (Object.hasOwn(record, key) && typeof candidate === "string" && candidate.length > 0) return candidate;
  }
  for (const item of Object.values(record)) {
    const found = search(item, depth + 1);
    if (found !== undefined) return found;
  }
  return undefined;
}

/** The first voice id in the value; a text on its own is never one. */
export function extractVoiceId(value: unknown): string | undefined {
  return search(value, 0);
}
