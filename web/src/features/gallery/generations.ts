// The gallery's rows: one per saved generation. Deleting a row leaves the saved file on disk.
import type { OutputType } from "../../core/models/types";
import { tableFamily } from "../../platform";

export interface GenerationRecord {
  id: string;
  filePath: string;
  prompt: string;
  modelId: string;
  workflowJson: string;
  mediaType: OutputType;
  createdAt: number;
}

interface GenerationRow {
  id: string;
  file_path: string;
  prompt: string;
  model_id: string;
  workflow_json: string;
  media_type: OutputType;
  created_at: number;
}

export const CREATE_GENERATIONS =
  "CREATE TABLE IF NOT EXISTS generations (id TEXT PRIMARY KEY, file_path TEXT NOT NULL, prompt TEXT NOT NULL DEFAULT '', model_id TEXT NOT NULL DEFAULT '', workflow_json TEXT NOT NULL DEFAULT '{}', media_type TEXT NOT NULL DEFAULT 'image', created_at INTEGER NOT NULL)";

export const openGenerationsDatabase = tableFamily(CREATE_GENERATIONS);

const COLUMNS = "SELECT id, file_path, prompt, model_id, workflow_json, media_type, created_at";

const toRecord = (row: GenerationRow): GenerationRecord => ({
  id: row.id,
  filePath: row.file_path,
  prompt: row.prompt,
  modelId: row.model_id,
  workflowJson: row.workflow_json,
  mediaType: row.media_type,
  createdAt: Number(row.created_at),
});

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

export async function deleteGeneration(id: string): Promise<void> {
  const db = await openGenerationsDatabase();
  await db.execute("DELETE FROM generations WHERE id = ?1", [id]);
}
