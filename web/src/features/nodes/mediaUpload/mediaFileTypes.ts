// Sorting a chosen file into image, video or audio, and the file dialog's filters.

export type UploadKind = "image" | "video" | "audio";

export const MediaFileFilters: { name: string; extensions: string[] }[] = [
  {
    name: "All Media",
    extensions: [
      "png", "jpg", "jpeg", "gif", "webp", "bmp", "tiff", "svg",
      "mp4", "mov", "avi", "webm", "mkv", "m4v",
      "mp3", "wav", "ogg", "flac", "aac", "m4a", "wma",
    ],
  },
  { name: "Images", extensions: ["png", "jpg", "jpeg", "gif", "webp", "bmp", "tiff", "svg"] },
  { name: "Videos", extensions: ["mp4", "mov", "avi", "webm", "mkv", "m4v"] },
  { name: "Audio", extensions: ["mp3", "wav", "ogg", "flac", "aac", "m4a", "wma"] },
];

export const VideoExtensions: ReadonlySet<string> = new Set(["mp4", "mov", "avi", "webm", "mkv", "m4v"]);
// "webm" is in both lists; the audio test runs first, so a .webm file counts as audio.
export const AudioExtensions: ReadonlySet<string> = new Set(["mp3", "wav", "ogg", "flac", "aac", "m4a", "wma", "webm"]);

const MIME_TYPES: Readonly<Record<string, string>> = {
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

export function mimeTypeForExtension(extension: string): string {
  return Object.hasOwn(MIME_TYPES, extension) ? MIME_TYPES[extension]! : "application/octet-stream";
}

export function uploadKindOf(extension: string): UploadKind {
  if (AudioExtensions.has(extension)) return "audio";
  if (VideoExtensions.has(extension)) return "video";
  return "image";
}

/** The text after the last "/" or "\". */
export function fileNameOfPath(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

/** Lower-cased text after the last "."; the whole name lower-cased when it has none. */
export function extensionOfFileName(fileName: string): string {
  return fileName.slice(fileName.lastIndexOf(".") + 1).toLowerCase();
}

/** What the node records about a chosen file before its copy starts. */
export function describeChosenFile(path: string): { fileName: string; kind: UploadKind; mimeType: string } {
  const fileName = fileNameOfPath(path);
  const extension = extensionOfFileName(fileName);
  return { fileName, kind: uploadKindOf(extension), mimeType: mimeTypeForExtension(extension) };
}
