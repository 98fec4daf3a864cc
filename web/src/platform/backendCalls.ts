// Thin calls of the back-end commands the generation runtime uses. Each passes its
// record under "req" and returns the reply unchanged; a failure rejects with the
// command's text.
import { invoke } from "./ipc";

export type CopyMediaUploadRequest = { node_id: string; source_path: string; file_name: string };
export type MediaUploadResponse = { absolute_path: string };

export type GenerationMetadata = { prompt: string; model_id: string; workflow_snapshot: string; media_type: string };
export type SaveGenerationRequest = { output_url: string; metadata: GenerationMetadata };
export type SaveGenerationResponse = { generation_id: string; file_path: string; file_name: string };

export function copyMediaUploadFromPath(req: CopyMediaUploadRequest): Promise<MediaUploadResponse> {
  return invoke<MediaUploadResponse>("media_upload_copy_from_path", { req });
}

export function saveGenerationResult(req: SaveGenerationRequest): Promise<SaveGenerationResponse> {
  return invoke<SaveGenerationResponse>("save_generation_result", { req });
}

export function getMediaServerPort(): Promise<number> {
  return invoke<number>("get_media_server_port");
}

/** A file's bytes through the shell's file-system plug-in. */
export async function readLocalFile(path: string): Promise<Uint8Array> {
  const bytes = await invoke<unknown>("plugin:fs|read_file", { path });
  if (bytes instanceof Uint8Array) return bytes;
  if (bytes instanceof ArrayBuffer) return new Uint8Array(bytes);
  if (Array.isArray(bytes)) return Uint8Array.from(bytes as number[]);
  throw new Error(`Unexpected reply when reading ${path}`);
}

/** Puts the picture at the path (or a URL the back end can fetch) on the system clipboard. */
export function copyImageToClipboardCommand(filePath: string): Promise<void> {
  return invoke<void>("copy_image_to_clipboard", { filePath });
}
