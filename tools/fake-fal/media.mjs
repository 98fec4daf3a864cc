// Tiny media files the fake serves as generation results. They only need to be
// recognisable by their leading bytes and small enough to write into a test.
import { Buffer } from "node:buffer";

// A 1x1 opaque PNG.
const PNG = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==",
  "base64",
);

// An MP4 "ftyp" box followed by an empty "mdat": enough for a file-type sniff.
const MP4 = Buffer.concat([
  Buffer.from([0, 0, 0, 0x18]),
  Buffer.from("ftypisom", "ascii"),
  Buffer.from([0, 0, 2, 0]),
  Buffer.from("isomiso2", "ascii"),
  Buffer.from([0, 0, 0, 8]),
  Buffer.from("mdat", "ascii"),
]);

// A WAV header with no samples.
function emptyWav() {
  const header = Buffer.alloc(44);
  header.write("RIFF", 0, "ascii");
  header.writeUInt32LE(36, 4);
  header.write("WAVEfmt ", 8, "ascii");
  header.writeUInt32LE(16, 16);
  header.writeUInt16LE(1, 20); // PCM
  header.writeUInt16LE(1, 22); // mono
  header.writeUInt32LE(8000, 24);
  header.writeUInt32LE(16000, 28);
  header.writeUInt16LE(2, 32);
  header.writeUInt16LE(16, 34);
  header.write("data", 36, "ascii");
  header.writeUInt32LE(0, 40);
  return header;
}

const BY_EXTENSION = {
  png: { type: "image/png", bytes: PNG },
  mp4: { type: "video/mp4", bytes: MP4 },
  wav: { type: "audio/wav", bytes: emptyWav() },
};

/** The media for a file name by its extension, or undefined. */
export function mediaFor(fileName) {
  const dot = fileName.lastIndexOf(".");
  return dot < 0 ? undefined : BY_EXTENSION[fileName.slice(dot + 1).toLowerCase()];
}
