// The voice library in memory, newest first. Every database failure is caught here: the list
// stays as it was and nothing is shown to the user by the store.
import { create } from "zustand";
import { errorText } from "../../platform";
import {
  deleteVoiceProfile,
  insertVoiceProfile,
  listVoiceProfiles,
  renameVoiceProfile,
  type NewVoice,
  type VoiceProfile,
} from "./voiceProfiles";

export interface VoiceState {
  voices: VoiceProfile[];
  hasLoaded: boolean;
  /** Text of the last failure, for views that want to show it; null after a success. */
  error: string | null;
  refresh(): Promise<void>;
  createVoice(voice: NewVoice): Promise<VoiceProfile | undefined>;
  deleteVoice(id: string): Promise<void>;
  renameVoice(id: string, name: string): Promise<void>;
  findByVoiceId(voiceId: string): VoiceProfile | undefined;
}

function failed(action: string, failure: unknown): { error: string } {
  const error = errorText(failure);
  console.error(`[voices] ${action} failed: ${error}`);
  return { error };
}

export const useVoiceStore = create<VoiceState>()((set, get) => ({
  voices: [],
  hasLoaded: false,
  error: null,

  refresh: async () => {
    try {
      const voices = await listVoiceProfiles();
      set({ voices, hasLoaded: true, error: null });
    } catch (failure) {
      set({ hasLoaded: true, ...failed("loading voices", failure) });
    }
  },

  createVoice: async (voice) => {
    try {
      const profile = await insertVoiceProfile(voice);
      set((s) => ({ voices: [profile, ...s.voices.filter((v) => v.id !== profile.id)], hasLoaded: true, error: null }));
      return profile;
    } catch (failure) {
      set(failed("saving a voice", failure));
      return undefined;
    }
  },

  deleteVoice: async (id) => {
    try {
      await deleteVoiceProfile(id);
      set((s) => ({ voices: s.voices.filter((v) => v.id !== id), error: null }));
    } catch (failure) {
      set(failed("deleting a voice", failure));
    }
  },

  renameVoice: async (id, name) => {
    const trimmed = name.trim();
    if (!trimmed) return;
    try {
      await renameVoiceProfile(id, trimmed);
      set((s) => ({ voices: s.voices.map((v) => (v.id === id ? { ...v, name: trimmed } : v)), error: null }));
    } catch (failure) {
      set(failed("renaming a voice", failure));
    }
  },

  findByVoiceId: (voiceId) => get().voices.find((v) => v.voiceId === voiceId),
}));
