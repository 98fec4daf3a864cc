/**
 * Whether an outside value (parsed JSON, stored data, a model's answer) is a plain object whose
 * members can be read one by one: null and lists are not.
 */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}
