// The gallery's pure rules: ages on tiles, the grid's rows and which of them are in view, and the drag payload that the canvas
// reads when a tile is dropped on it.

import type { GenerationRecord } from "./generations";

/** A saved generation as it travels in a drag. */
export type GenerationPayload = GenerationRecord;

export const GENERATION_DRAG_TYPE = "application/tessaloom-generation";
export const GENERATION_TEXT_PREFIX = "tessaloom-generation:";

// Formats as toLocaleDateString() does, once per calendar day: a formatting call costs the web
// view a few tenths of a millisecond, and the tiles drawn together mostly share their days.
let dateFormat: Intl.DateTimeFormat | undefined;
const dayTexts = new Map<string, string>();

function localDateText(time: number): string {
  const date = new Date(time);
  const day = `${date.getFullYear()}-${date.getMonth()}-${date.getDate()}`;
  let text = dayTexts.get(day);
  if (text === undefined) {
    dateFormat ??= new Intl.DateTimeFormat();
    text = dateFormat.format(date);
    dayTexts.set(day, text);
  }
  return text;
}

/** Ages of tiles: whole seconds since the time; a time in the future counts as "just now". */
export function formatTimeAgo(createdAt: number, now: number = Date.now()): string {
  const s = Math.floor((now - createdAt) / 1000);
  if (s < 60) return "just now";
  const m = Math.floor(s / 60);
  if (m < 60) return `${m}m ago`;
  const h = Math.floor(m / 60);
  if (h < 24) return `${h}h ago`;
  const d = Math.floor(h / 24);
  if (d < 7) return `${d}d ago`;
  return localDateText(createdAt);
}

/** Cuts the list into rows of `size` in list order; the last row may be shorter. */
export function rowsOf<T>(items: readonly T[], size = 3): T[][] {
  const rows: T[][] = [];
  for (let i = 0; i < items.length; i += size) rows.push(items.slice(i, i + size));
  return rows;
}

/** The grid's fixed geometry: row height and the padding above the first row and below the last. */
export const ROW_HEIGHT = 120;
export const GRID_PADDING = 12;

/** The rows a scroll area shows, as the first and last row index, however many rows exist. */
export function visibleRows(scrollTop: number, height: number): { first: number; last: number } {
  return {
    first: Math.max(0, Math.floor((scrollTop - GRID_PADDING) / ROW_HEIGHT)),
    last: Math.max(0, Math.ceil((scrollTop + height - GRID_PADDING) / ROW_HEIGHT) - 1),
  };
}

/** The compact JSON of the record with exactly the payload's members, in their order. */
export function generationPayloadJson(record: GenerationPayload): string {
  const { id, filePath, prompt, modelId, workflowJson, mediaType, createdAt } = record;
  return JSON.stringify({ id, filePath, prompt, modelId, workflowJson, mediaType, createdAt });
}

/** The two forms a tile offers when a drag starts. */
export function generationDragData(record: GenerationPayload): Record<string, string> {
  const json = generationPayloadJson(record);
  return { [GENERATION_DRAG_TYPE]: json, "text/plain": GENERATION_TEXT_PREFIX + json };
}

/** Writes the payload of a record into a drag that starts; the drop may only copy. */
export function writeGenerationDrag(dataTransfer: DataTransfer, record: GenerationPayload): void {
  for (const [type, value] of Object.entries(generationDragData(record))) dataTransfer.setData(type, value);
  dataTransfer.effectAllowed = "copy";
}

function text(value: unknown): string | undefined {
  return typeof value === "string" ? value : undefined;
}

/**
 * The generation a drop carries, or undefined. The payload is outside input (any page or program
 * can start a drag with these types), so it is read member by member; a record needs an id and a
 * file path, the rest take defaults.
 */
export function parseGenerationPayload(json: string): GenerationPayload | undefined {
  let value: unknown;
  try {
    value = JSON.parse(json);
  } catch {
    return undefined;
  }
  if (typeof value !== "object" || value === null || Array.isArray(value)) return undefined;
  const raw = value as Record<string, unknown>;
  const id = text(raw.id);
  const filePath = text(raw.filePath);
  if (!id || !filePath) return undefined;
  return {
    id,
    filePath,
    prompt: text(raw.prompt) ?? "",
    modelId: text(raw.modelId) ?? "",
    workflowJson: text(raw.workflowJson) ?? "{}",
    mediaType: text(raw.mediaType) ?? "image",
    createdAt: typeof raw.createdAt === "number" && Number.isFinite(raw.createdAt) ? raw.createdAt : 0,
  };
}

/**
 * The generation a drop carries, or undefined: the dedicated type when the drop has it (a parse
 * failure then gives none; the text form is not tried), else the prefixed plain text.
 */
export function readGenerationPayload(dataTransfer: Pick<DataTransfer, "getData" | "types">): GenerationPayload | undefined {
  if ([...dataTransfer.types].includes(GENERATION_DRAG_TYPE)) {
    return parseGenerationPayload(dataTransfer.getData(GENERATION_DRAG_TYPE));
  }
  const plain = dataTransfer.getData("text/plain");
  if (plain.startsWith(GENERATION_TEXT_PREFIX)) return parseGenerationPayload(plain.slice(GENERATION_TEXT_PREFIX.length));
  return undefined;
}
