// Thin calls of the back-end commands the generation runtime uses. Each passes its
// record under "req" and returns the reply unchanged; a failure rejects with the
// command's text.
import {
  invoke,
  type CopyMediaUploadRequest,
  type MediaUploadResponse,
  type SaveGenerationRequest,
  type SaveGenerationResponse,
} from "./commands";

export function copyMediaUploadFromPath(req: CopyMediaUploadRequest): Promise<MediaUploadResponse> {
  return invoke("media_upload_copy_from_path", { req });
}

export function saveGenerationResult(req: SaveGenerationRequest): Promise<SaveGenerationResponse> {
  return invoke("save_generation_result", { req });
}

/** Resolves when the back end would save results in the folder; rejects with the reason it would not. */
export async function checkOutputFolder(folder: string): Promise<void> {
  await invoke("check_output_folder", { req: { output_dir: folder } });
}

export function getMediaServerPort(): Promise<number> {
  return invoke("get_media_server_port");
}

/** A file's bytes through the shell's file-system plug-in. */
export async function readLocalFile(path: string): Promise<Uint8Array> {
  const bytes = await invoke("plugin:fs|read_file", { path });
  if (bytes instanceof Uint8Array) return bytes;
  if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
  if (Array.isArray(bytes)) return Uint8Array.from(bytes as number[]);
  throw new Error(`Unexpected reply when reading ${path}`);
}

/** Puts the picture at the path (or a URL the back end can fetch) on the system clipboard. */
export async function copyImageToClipboardCommand(filePath: string): Promise<void> {
  await invoke("copy_image_to_clipboard", { filePath });
}
