import { waveformHeights } from "./waveform";

export function WaveformBars({ playing }: { playing: boolean }) {
  return (
    <div className={`waveform-bars${playing ? " is-playing" : ""}`} aria-hidden="true">
      {waveformHeights.map((height, i) => (
        <span key={i} style={{ height, opacity: playing ? 0.6 + Math.random() * 0.4 : 0.5 }} />
      ))}
    </div>
  );
}
