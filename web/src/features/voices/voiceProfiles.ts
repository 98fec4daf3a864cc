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

interface VoiceRow {
  id: string;
  name: string;
  voice_id: string;
  preview_url: string | null;
  created_at: number;
}

export const CREATE_VOICE_PROFILES =
  "CREATE TABLE IF NOT EXISTS voice_profiles (id TEXT PRIMARY KEY, name TEXT NOT NULL, voice_id TEXT NOT NULL, preview_url TEXT, created_at INTEGER NOT NULL)";

export const openVoiceDatabase = tableFamily(CREATE_VOICE_PROFILES);

const toVoice = (row: VoiceRow): VoiceProfile => ({
  id: row.id,
  name: row.name,
  voiceId: row.voice_id,
  previewUrl: row.preview_url ?? null,
  createdAt: Number(row.created_at),
});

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
