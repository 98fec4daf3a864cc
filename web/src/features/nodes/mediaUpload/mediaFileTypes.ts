// Sorting a chosen file into image, video or audio, and the file dialog's filters.
import { chosenFileMimeType, extensionOfFileName, fileNameOfPath } from "../../../core/mediaFiles";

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

export function mimeTypeForExtension(extension: string): string {
  return chosenFileMimeType(extension) ?? "application/octet-stream";
}

export function uploadKindOf(extension: string): UploadKind {
  if (AudioExtensions.has(extension)) return "audio";
  if (VideoExtensions.has(extension)) return "video";
  return "image";
}

/** What the node records about a chosen file before its copy starts. */
export function describeChosenFile(path: string): { fileName: string; kind: UploadKind; mimeType: string } {
  const fileName = fileNameOfPath(path);
  const extension = extensionOfFileName(fileName);
  return { fileName, kind: uploadKindOf(extension), mimeType: mimeTypeForExtension(extension) };
}
