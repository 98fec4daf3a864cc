// Stored node data is outside input: a project written by another version, or edited by hand,
// may hold members of the wrong type. Views draw a repaired copy (each unreadable member at its
// default); the stored data itself stays as it was, so nothing of it is lost on the next save.
import { initialNodeData, type GenerationNodeData, type GenerationNodeKind, type RunState } from "../../core/graph";
import { isRecord } from "../../core/isRecord";

const RUN_STATES: readonly RunState[] = ["idle", "running", "success", "error"];

const textOrNull = (value: unknown) => (typeof value === "string" ? value : null);

/** The data as the view of `kind` draws it (the node's type decides the kind, not its data). */
export function drawableGenerationData(kind: GenerationNodeKind, data: unknown): GenerationNodeData {
  const defaults = initialNodeData(kind) as GenerationNodeData & Record<string, unknown>;
  const raw = isRecord(data) ? data : {};
  const repaired: Record<string, unknown> = {
    ...raw,
    kind,
    title: typeof raw.title === "string" ? raw.title : defaults.title,
    runState: RUN_STATES.includes(raw.runState as RunState) ? raw.runState : "idle",
    progress: typeof raw.progress === "number" && Number.isFinite(raw.progress) ? Math.min(1, Math.max(0, raw.progress)) : 0,
    errorMessage: textOrNull(raw.errorMessage),
    inputs: isRecord(raw.inputs) ? raw.inputs : {},
    lastSavedPath: textOrNull(raw.lastSavedPath),
  };
  for (const key of ["lastOutputUrl", "sourcePath", "text", "voiceId", "voiceName"]) {
    if (key in defaults || key in raw) repaired[key] = typeof raw[key] === "string" ? raw[key] : (defaults[key] ?? null);
  }
  return repaired as unknown as GenerationNodeData;
}
