// The voice library's rows.
import { newUuid } from "../../core/uuid";
import { tableFamily } from "../../platform";

export interface VoiceProfile {
  id: string;
  name: string;
  voiceId: string;
  previewUrl: string | null;
  createdAt: number;
}

export interface NewVoice {
  name: string;
  voiceId: string;
  previewUrl?: string | null;
}

/** A row as the database hands it over: a file of another version may hold any value in any column. */
interface VoiceRow {
  id: unknown;
  name: unknown;
  voice_id: unknown;
  preview_url: unknown;
  created_at: unknown;
}

export const CREATE_VOICE_PROFILES =
  "CREATE TABLE IF NOT EXISTS voice_profiles (id TEXT PRIMARY KEY, name TEXT NOT NULL, voice_id TEXT NOT NULL, preview_url TEXT, created_at INTEGER NOT NULL)";

export const openVoiceDatabase = tableFamily(CREATE_VOICE_PROFILES);

const text = (value: unknown): string => (typeof value === "string" ? value : typeof value === "number" ? String(value) : "");

/** Member by member, each with a default, so one odd value never breaks the library's views. */
const toVoice = (row: VoiceRow): VoiceProfile => {
  const createdAt = typeof row.created_at === "number" ? row.created_at : Number(text(row.created_at) || NaN);
  return {
    id: text(row.id),
    name: text(row.name),
    voiceId: text(row.voice_id),
    previewUrl: text(row.preview_url) || null,
    createdAt: Number.isFinite(createdAt) ? createdAt : 0,
  };
};

export async function listVoiceProfiles(): Promise<VoiceProfile[]> {
  const db = await openVoiceDatabase();
  const rows = await db.select<VoiceRow>(
    "SELECT id, name, voice_id, preview_url, created_at FROM voice_profiles ORDER BY created_at DESC",
  );
  return rows.map(toVoice);
}

export async function insertVoiceProfile(voice: NewVoice): Promise<VoiceProfile> {
  const db = await openVoiceDatabase();
  const profile: VoiceProfile = {
    id: newUuid(),
    name: voice.name.trim(),
    voiceId: voice.voiceId,
    previewUrl: voice.previewUrl ?? null,
    createdAt: Date.now(),
  };
  await db.execute(
    "INSERT INTO voice_profiles (id, name, voice_id, preview_url, created_at) VALUES (?1, ?2, ?3, ?4, ?5)",
    [profile.id, profile.name, profile.voiceId, profile.previewUrl, profile.createdAt],
  );
  return profile;
}

export async function deleteVoiceProfile(id: string): Promise<void> {
  const db = await openVoiceDatabase();
  await db.execute("DELETE FROM voice_profiles WHERE id = ?1", [id]);
}

export async function renameVoiceProfile(id: string, name: string): Promise<void> {
  const db = await openVoiceDatabase();
  await db.execute("UPDATE voice_profiles SET name = ?1 WHERE id = ?2", [name.trim(), id]);
}
