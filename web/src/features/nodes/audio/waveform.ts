// The Audio node's fixed waveform: 32 bars whose heights follow a smooth made-up curve.
export const WAVEFORM_BARS = 32;

export function waveformBarHeight(index: number): number {
  return Math.max(4, Math.sin(0.4 * index) * 20 + Math.cos(0.7 * index) * 12 + 20);
}

export const waveformHeights: readonly number[] = Array.from({ length: WAVEFORM_BARS }, (_, i) => waveformBarHeight(i));

/** The name a voice is offered under in the save dialog. */
export function suggestedVoiceName(voiceName: string | null | undefined, voiceId: string): string {
  return voiceName ? voiceName : `Voice ${voiceId.slice(0, 6)}`;
}
