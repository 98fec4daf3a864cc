export {
  CREATE_VOICE_PROFILES,
  deleteVoiceProfile,
  insertVoiceProfile,
  listVoiceProfiles,
  openVoiceDatabase,
  renameVoiceProfile,
  type NewVoice,
  type VoiceProfile,
} from "./voiceProfiles";
export { useVoiceStore, type VoiceState } from "./voiceStore";
