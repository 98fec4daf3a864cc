// Every command the page sends to the shell, with the shape of its arguments and its reply, and
// the one typed `invoke` that the rest of the page uses. The back end's request records travel
// under "req" with the field names of its records; plug-in commands take their own keys.
import { invoke as invokeBridge, type IpcArgs } from "./ipc";

// Request records of the back-end commands.
export type ReplicateCreateRequest = { api_key: string; owner: string; name: string; version: string; input: unknown };
export type ReplicateGetRequest = { api_key: string; prediction_id: string };
export type ReplicateModelRequest = { api_key: string; owner: string; name: string };
export type ReplicateModelVersionRequest = { api_key: string; owner: string; name: string; version_id: string };
export type ReplicateSearchRequest = { api_key: string; query: string };
export type ReplicateCollectionRequest = { api_key: string; slug: string };
export type BeginMediaUploadRequest = { node_id: string; file_name: string; mime_type: string };
export type AppendMediaUploadChunkRequest = { file_key: string; bytes_base64: string };
export type FinishMediaUploadRequest = { file_key: string };
export type CopyMediaUploadRequest = { node_id: string; source_path: string; file_name: string };
export type SaveOutputRequest = { node_id: string; extension: string; bytes_base64: string; output_dir?: string | null };
export type DownloadAndSaveRequest = { node_id: string; url: string; extension: string; output_dir?: string | null };
export type GenerationMetadata = { prompt: string; model_id: string; workflow_snapshot: string; media_type: string };
/** output_dir: the folder the user chose for results (its day folder receives the file); absent: the default. */
export type SaveGenerationRequest = { output_url: string; metadata: GenerationMetadata; output_dir?: string | null };
export type OutputFolderRequest = { output_dir: string };

// Reply records of the back-end commands.
export type SaveOutputResponse = { absolute_path: string; file_name: string };
export type ReplicatePredictionResponse = { id: string; status: string; output: unknown; error: string | null };
export type SaveGenerationResponse = { generation_id: string; file_path: string; file_name: string };
export type MediaUploadResponse = { absolute_path: string };
export type BeginMediaUploadResponse = { file_key: string; absolute_path: string };

// Plug-in argument shapes.
export type SqlValue = string | number | boolean | null;
export type ExecuteResult = { rowsAffected: number; lastInsertId: number | null };
export type FileFilter = { name: string; extensions: string[] };
export type FileDialogOptions = {
  title?: string;
  directory?: boolean;
  multiple?: boolean;
  defaultPath?: string;
  filters?: FileFilter[];
};
export type MessageDialogArgs = {
  message: string;
  title?: string;
  kind?: "info" | "warning" | "error";
  okLabel?: string;
  cancelLabel?: string;
};

type Command<Args, Reply> = { args: Args; reply: Reply };
type NoArgs = Record<string, never>;

export interface Commands {
  replicate_create_prediction: Command<{ req: ReplicateCreateRequest }, ReplicatePredictionResponse>;
  replicate_get_prediction: Command<{ req: ReplicateGetRequest }, ReplicatePredictionResponse>;
  /** The service's reply body (as JSON text or parsed). */
  replicate_get_model: Command<{ req: ReplicateModelRequest }, unknown>;
  replicate_get_model_version: Command<{ req: ReplicateModelVersionRequest }, unknown>;
  replicate_search_models: Command<{ req: ReplicateSearchRequest }, unknown>;
  replicate_get_collection: Command<{ req: ReplicateCollectionRequest }, unknown>;
  media_upload_begin: Command<{ req: BeginMediaUploadRequest }, BeginMediaUploadResponse>;
  media_upload_append_chunk: Command<{ req: AppendMediaUploadChunkRequest }, null>;
  media_upload_finish: Command<{ req: FinishMediaUploadRequest }, MediaUploadResponse>;
  media_upload_copy_from_path: Command<{ req: CopyMediaUploadRequest }, MediaUploadResponse>;
  save_output_to_disk: Command<{ req: SaveOutputRequest }, SaveOutputResponse>;
  download_and_save_output: Command<{ req: DownloadAndSaveRequest }, SaveOutputResponse>;
  save_generation_result: Command<{ req: SaveGenerationRequest }, SaveGenerationResponse>;
  copy_image_to_clipboard: Command<{ filePath: string }, null>;
  get_media_server_port: Command<NoArgs, number>;
  /** Resolves when the folder may hold results; rejects with the reason it may not. */
  check_output_folder: Command<{ req: OutputFolderRequest }, null>;

  /** The name to use for the database in later calls (read defensively). */
  "plugin:sql|load": Command<{ db: string }, unknown>;
  "plugin:sql|execute": Command<{ db: string; query: string; values: SqlValue[] }, ExecuteResult>;
  "plugin:sql|select": Command<{ db: string; query: string; values: SqlValue[] }, Record<string, unknown>[]>;
  "plugin:sql|close": Command<{ db?: string }, boolean>;
  /** The bytes, as the bridge hands them over (Uint8Array, ArrayBuffer or a list of numbers). */
  "plugin:fs|read_file": Command<{ path: string; options?: Record<string, unknown> }, unknown>;
  "plugin:dialog|open": Command<{ options: FileDialogOptions }, string | string[] | null>;
  "plugin:dialog|message": Command<MessageDialogArgs, unknown>;
  "plugin:dialog|confirm": Command<MessageDialogArgs, boolean>;
  "plugin:dialog|ask": Command<MessageDialogArgs, boolean>;
  "plugin:opener|open_url": Command<{ url: string; with?: string }, null>;
  /** An update handle when one is offered, else null (read by the updates feature). */
  "plugin:updater|check": Command<NoArgs, unknown>;
  /** onEvent: a channel from `channel()`. */
  "plugin:updater|download_and_install": Command<{ onEvent: unknown; rid: number }, null>;
  "plugin:process|restart": Command<NoArgs, null>;
  "plugin:app|version": Command<NoArgs, string>;
  /** The page drawn `value` times its size (the interface scale). */
  "plugin:webview|set_webview_zoom": Command<{ value: number }, null>;
  /** onEvent: an optional channel that hears {event: "WaitingForKeyring"} while the keyring asks the user. */
  "plugin:credentials|get": Command<{ provider: "fal" | "replicate"; onEvent?: unknown }, string | null>;
  "plugin:credentials|set": Command<{ provider: "fal" | "replicate"; key: string; onEvent?: unknown }, null>;
  "plugin:credentials|delete": Command<{ provider: "fal" | "replicate"; onEvent?: unknown }, null>;
}

export type CommandName = keyof Commands;
export type CommandArgs<K extends CommandName> = Commands[K]["args"];
export type CommandReply<K extends CommandName> = Commands[K]["reply"];

/**
 * Sends a command to the shell. Resolves with its reply; rejects with the failure text as a plain
 * string, the way the shell does. Commands without arguments may leave them out.
 */
export function invoke<K extends CommandName>(
  cmd: K,
  ...args: NoArgs extends CommandArgs<K> ? [args?: CommandArgs<K>] : [args: CommandArgs<K>]
): Promise<CommandReply<K>> {
  return invokeBridge<CommandReply<K>>(cmd, (args[0] ?? {}) as IpcArgs);
}
