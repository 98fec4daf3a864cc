// A gallery drop names a saved generation only when its id and file path match a row of the
// gallery; the row's own media type is what the node takes.
import { openGenerationsDatabase } from "../gallery";
import type { GenerationPayload } from "./dropPayload";

export async function findSavedGeneration(payload: GenerationPayload): Promise<GenerationPayload | undefined> {
  try {
    const db = await openGenerationsDatabase();
    const rows = await db.select<{ id: string; file_path: string; media_type: string }>(
      "SELECT id, file_path, media_type FROM generations WHERE id = ?1 AND file_path = ?2 LIMIT 1",
      [payload.id, payload.filePath],
    );
    const row = rows[0];
    return row ? { id: row.id, filePath: row.file_path, mediaType: row.media_type } : undefined;
  } catch (error) {
    console.error("[gallery-drop]", error);
    return undefined;
  }
}
