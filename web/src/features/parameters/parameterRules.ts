// Which editor a model parameter gets, and what each editor shows and writes. Values keep their
// own types: an option whose value is the number 8 writes 8, one whose value is "10" writes "10".

/** The parts of a model parameter that the editors read. */
export interface EditableParameter {
  key: string;
  label: string;
  type: "enum" | "boolean" | "number" | "text";
  options?: { value: string | number; label: string }[];
  defaultValue?: string | number | boolean;
  min?: number;
  max?: number;
  step?: number;
}

export type EditorKind = "voice" | "enum" | "boolean" | "number" | "text";

/** `voiceModel`: the node's model is a Replicate model of the owner "minimax". */
export function editorFor(parameter: Pick<EditableParameter, "key" | "type">, voiceModel: boolean): EditorKind {
  if (parameter.key === "voice_id" && voiceModel) return "voice";
  return parameter.type;
}

const isSet = (value: unknown): value is string | number | boolean =>
  typeof value === "string" || typeof value === "number" || typeof value === "boolean";

/** The enum button's text: the matching option's label, else the value or default as text, else "—". */
export function enumLabel(parameter: EditableParameter, value: unknown): string {
  const shown = isSet(value) ? value : parameter.defaultValue;
  if (shown !== undefined) {
    const option = parameter.options?.find((o) => String(o.value) === String(shown));
    if (option) return option.label;
  }
  if (isSet(value)) return String(value);
  if (parameter.defaultValue !== undefined) return String(parameter.defaultValue);
  return "—";
}

/** The option the enum menu marks as chosen, by its value as text. */
export function enumSelectedIndex(parameter: EditableParameter, value: unknown): number {
  const shown = isSet(value) ? value : parameter.defaultValue;
  if (shown === undefined) return -1;
  return parameter.options?.findIndex((o) => String(o.value) === String(shown)) ?? -1;
}

/** The boolean button shows the value, else the default, else off. */
export function booleanShown(parameter: EditableParameter, value: unknown): boolean {
  if (typeof value === "boolean") return value;
  return typeof parameter.defaultValue === "boolean" ? parameter.defaultValue : false;
}

/** What a typed number field writes: the number, or nothing for an empty field or text that is not one. */
export function numberToWrite(text: string): number | undefined {
  if (text.trim() === "") return undefined;
  const n = Number(text);
  return Number.isFinite(n) ? n : undefined;
}

/** The text a number or text field shows for a stored value: empty when unset. */
export function fieldText(value: unknown): string {
  return typeof value === "number" || typeof value === "string" ? String(value) : "";
}

const GENERATION_KINDS: readonly string[] = ["ImageNode", "VideoNode", "TextNode", "AudioNode"];

export const isGenerationKind = (kind: string): boolean => GENERATION_KINDS.includes(kind);

/** The node the panel serves: the first selected one in list order, when it is of a generation kind. */
export function panelNode<N extends { selected?: boolean; type: string }>(nodes: readonly N[]): N | undefined {
  const first = nodes.find((node) => node.selected);
  return first && isGenerationKind(first.type) ? first : undefined;
}
