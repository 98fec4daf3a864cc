// Real media files made with ffmpeg when a test or benchmark runs, rather than kept in the
// repository, and a way to read a screenshot's pixels.
import { execFileSync } from "node:child_process";
import { join } from "node:path";

const ffmpeg = (args) => execFileSync("ffmpeg", ["-hide_banner", "-loglevel", "error", "-y", ...args], { maxBuffer: 64 << 20 });

/** A two-second H.264 MP4 of colour bars (no frame of it is black), with its index at the front. */
export function makeVideo(folder, name = "clip.mp4") {
  const file = join(folder, name);
  ffmpeg([
    "-f", "lavfi", "-i", "testsrc=size=320x180:rate=25:duration=2",
    "-c:v", "libx264", "-pix_fmt", "yuv420p", "-profile:v", "baseline", "-movflags", "+faststart", file,
  ]);
  return file;
}

/** A four-second 440 Hz tone as 16-bit PCM WAV. */
export function makeWav(folder, name = "tone.wav") {
  const file = join(folder, name);
  ffmpeg(["-f", "lavfi", "-i", "sine=frequency=440:duration=4", "-c:a", "pcm_s16le", file]);
  return file;
}

/** The RGB pixels of a rectangle of a PNG file (whole pixels, clipped to the picture). */
export function pixelsOf(png, { x, y, width, height }) {
  const [left, top, w, h] = [x, y, width, height].map((v) => Math.max(0, Math.round(v)));
  const raw = ffmpeg(["-i", png, "-vf", `crop=${w}:${h}:${left}:${top}`, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"]);
  const pixels = [];
  for (let i = 0; i + 2 < raw.length; i += 3) pixels.push([raw[i], raw[i + 1], raw[i + 2]]);
  return pixels;
}
