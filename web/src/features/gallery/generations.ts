// The gallery's rows: one per saved generation. Deleting a row leaves the saved file on disk.
import type { OutputType } from "../../core/models/types";
import { tableFamily } from "../../platform";

export interface GenerationRecord {
  id: string;
  filePath: string;
  prompt: string;
  modelId: string;
  workflowJson: string;
  /** An `OutputType` when this version wrote the row; rows of other versions may hold any text. */
  mediaType: OutputType | (string & {});
  createdAt: number;
}

/** A row as the database hands it over: outside input, whatever version wrote it. */
type GenerationRow = Record<string, unknown>;

export const CREATE_GENERATIONS =
  "CREATE TABLE IF NOT EXISTS generations (id TEXT PRIMARY KEY, file_path TEXT NOT NULL, prompt TEXT NOT NULL DEFAULT '', model_id TEXT NOT NULL DEFAULT '', workflow_json TEXT NOT NULL DEFAULT '{}', media_type TEXT NOT NULL DEFAULT 'image', created_at INTEGER NOT NULL)";

// Serves the gallery's "newest first" without sorting the whole table; readable by every version.
export const CREATE_GENERATIONS_INDEX = "CREATE INDEX IF NOT EXISTS generations_created_at ON generations (created_at)";

export const openGenerationsDatabase = tableFamily(CREATE_GENERATIONS, CREATE_GENERATIONS_INDEX);

const COLUMNS = "SELECT id, file_path, prompt, model_id, workflow_json, media_type, created_at";

const text = (value: unknown, fallback: string): string => (typeof value === "string" ? value : fallback);

// Member by member, each with its default when it cannot be read.
const toRecord = (row: GenerationRow): GenerationRecord => {
  const createdAt = Number(row.created_at);
  return {
    id: typeof row.id === "number" ? String(row.id) : text(row.id, ""),
    filePath: text(row.file_path, ""),
    prompt: text(row.prompt, ""),
    modelId: text(row.model_id, ""),
    workflowJson: text(row.workflow_json, "{}"),
    mediaType: text(row.media_type, "image"),
    createdAt: Number.isFinite(createdAt) ? createdAt : 0,
  };
};

export async function insertGeneration(record: GenerationRecord): Promise<void> {
  const db = await openGenerationsDatabase();
  await db.execute(
    "INSERT INTO generations (id, file_path, prompt, model_id, workflow_json, media_type, created_at)\n" +
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)",
    [record.id, record.filePath, record.prompt, record.modelId, record.workflowJson, record.mediaType, record.createdAt],
  );
}

export async function listGenerations(limit = 100, offset = 0): Promise<GenerationRecord[]> {
  const db = await openGenerationsDatabase();
  const rows = await db.select<GenerationRow>(
    `${COLUMNS} FROM generations ORDER BY created_at DESC LIMIT ?1 OFFSET ?2`,
    [limit, offset],
  );
  return rows.map(toRecord);
}

/** Matches the text anywhere in the prompt or the model id, with the database's LIKE rules. */
export async function searchGenerations(text: string, limit = 100, offset = 0): Promise<GenerationRecord[]> {
  const db = await openGenerationsDatabase();
  const rows = await db.select<GenerationRow>(
    `${COLUMNS}\n` +
      "FROM generations\n" +
      "WHERE prompt LIKE '%' || ?1 || '%' OR model_id LIKE '%' || ?1 || '%'\n" +
      "ORDER BY created_at DESC LIMIT ?2 OFFSET ?3",
    [text, limit, offset],
  );
  return rows.map(toRecord);
}

/** The members of a row that a drop on the canvas needs. */
export type SavedGenerationRef = Pick<GenerationRecord, "id" | "filePath" | "mediaType">;

/**
 * A gallery drop names a saved generation only when its id and file path match a row; the row's
 * own media type is what the node takes. Any failure counts as no match.
 */
export async function findSavedGeneration(ref: SavedGenerationRef): Promise<SavedGenerationRef | undefined> {
  try {
    const db = await openGenerationsDatabase();
    const rows = await db.select<{ id: string; file_path: string; media_type: string }>(
      "SELECT id, file_path, media_type FROM generations WHERE id = ?1 AND file_path = ?2 LIMIT 1",
      [ref.id, ref.filePath],
    );
    const row = rows[0];
    return row ? { id: row.id, filePath: row.file_path, mediaType: row.media_type } : undefined;
  } catch (error) {
    console.error("[gallery-drop]", error);
    return undefined;
  }
}

export async function deleteGeneration(id: string): Promise<void> {
  const db = await openGenerationsDatabase();
  await db.execute("DELETE FROM generations WHERE id = ?1", [id]);
}
