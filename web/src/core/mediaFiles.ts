// File names of local media and their content types by extension. The two tables stand side by
// side but differ on purpose: a file the user chooses for upload may be of any kind the file
// dialog offers, while a saved generation dropped from the gallery is one of the few kinds the
// services answer with (anything else falls back to its media kind's usual type).

/** The text after the last "/" or "\". */
export function fileNameOfPath(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/** Lower-cased text after the last "."; the whole name lower-cased when it has none. */
export function extensionOfFileName(fileName: string): string {
  return fileName.slice(fileName.lastIndexOf(".") + 1).toLowerCase();
}

const CHOSEN_FILE_TYPES: Readonly<Record<string, string>> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  gif: "image/gif",
  webp: "image/webp",
  bmp: "image/bmp",
  tiff: "image/tiff",
  svg: "image/svg+xml",
  mp4: "video/mp4",
  mov: "video/quicktime",
  avi: "video/x-msvideo",
  webm: "video/webm",
  mkv: "video/x-matroska",
  m4v: "video/mp4",
  mp3: "audio/mpeg",
  wav: "audio/wav",
  ogg: "audio/ogg",
  flac: "audio/flac",
  aac: "audio/aac",
  m4a: "audio/mp4",
  wma: "audio/x-ms-wma",
};

const SAVED_GENERATION_TYPES: Readonly<Record<string, string>> = {
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  webp: "image/webp",
  gif: "image/gif",
  mp4: "video/mp4",
  mov: "video/quicktime",
  webm: "video/webm",
  mp3: "audio/mpeg",
  wav: "audio/wav",
  ogg: "audio/ogg",
  flac: "audio/flac",
};

// Own members only: an extension such as "constructor" names no type.
const typeIn = (table: Readonly<Record<string, string>>, extension: string) =>
  Object.hasOwn(table, extension) ? table[extension] : undefined;

/** The type of a file chosen for upload, by its lower-cased extension. */
export const chosenFileMimeType = (extension: string): string | undefined => typeIn(CHOSEN_FILE_TYPES, extension);

/** The type of a saved generation's file, by its lower-cased extension. */
export const savedGenerationMimeType = (extension: string): string | undefined => typeIn(SAVED_GENERATION_TYPES, extension);
