// Saved generations put straight into the app's database, for tests that need gallery rows
// without running a model first.

const DB = "sqlite:tessaloom.db";
// The table as the app creates it on its first use.
const CREATE = "CREATE TABLE IF NOT EXISTS generations (id TEXT PRIMARY KEY, file_path TEXT NOT NULL, prompt TEXT NOT NULL DEFAULT '', model_id TEXT NOT NULL DEFAULT '', workflow_json TEXT NOT NULL DEFAULT '{}', media_type TEXT NOT NULL DEFAULT 'image', created_at INTEGER NOT NULL)";

/** Inserts one row (the table made first when missing); the file need not exist. */
export async function insertGeneration(page, { id, filePath, prompt = "", modelId = "", mediaType = "image", createdAt = Date.now() }) {
  await page.evaluate(
    `await window.__TESSALOOM_IPC__.invoke("plugin:sql|execute", { db: args[0], query: args[1], values: [] });
     await window.__TESSALOOM_IPC__.invoke("plugin:sql|execute", { db: args[0], values: args[2],
       query: "INSERT INTO generations (id, file_path, prompt, model_id, workflow_json, media_type, created_at) VALUES (?1, ?2, ?3, ?4, '{}', ?5, ?6)" });`,
    DB,
    CREATE,
    [id, filePath, prompt, modelId, mediaType, createdAt],
  );
}
