// The records shared with the back end's tests (tests/records/*.json) against the command map.
// The build's type check fails when a field is missing, misnamed, extra or of another type;
// this file's run fails when a record file is not checked here.
import { readdirSync } from "node:fs";
import path from "node:path";
import { expect, it } from "vitest";
import type { CommandArgs, CommandName, CommandReply } from "./commands";
import AppendMediaUploadChunkRequest from "../../../tests/records/AppendMediaUploadChunkRequest.json";
import BeginMediaUploadRequest from "../../../tests/records/BeginMediaUploadRequest.json";
import BeginMediaUploadResponse from "../../../tests/records/BeginMediaUploadResponse.json";
import CopyMediaUploadRequest from "../../../tests/records/CopyMediaUploadRequest.json";
import DownloadAndSaveRequest from "../../../tests/records/DownloadAndSaveRequest.json";
import FinishMediaUploadRequest from "../../../tests/records/FinishMediaUploadRequest.json";
import MediaUploadResponse from "../../../tests/records/MediaUploadResponse.json";
import ReplicateCollectionRequest from "../../../tests/records/ReplicateCollectionRequest.json";
import ReplicateCreateRequest from "../../../tests/records/ReplicateCreateRequest.json";
import ReplicateGetRequest from "../../../tests/records/ReplicateGetRequest.json";
import ReplicateModelRequest from "../../../tests/records/ReplicateModelRequest.json";
import ReplicateModelVersionRequest from "../../../tests/records/ReplicateModelVersionRequest.json";
import ReplicatePredictionResponse from "../../../tests/records/ReplicatePredictionResponse.json";
import ReplicateSearchRequest from "../../../tests/records/ReplicateSearchRequest.json";
import SaveGenerationRequest from "../../../tests/records/SaveGenerationRequest.json";
import SaveGenerationResponse from "../../../tests/records/SaveGenerationResponse.json";
import SaveOutputRequest from "../../../tests/records/SaveOutputRequest.json";
import SaveOutputResponse from "../../../tests/records/SaveOutputResponse.json";

/** A value of type Shape with no member that Shape lacks, nested records included. */
type Exactly<T, Shape> = T extends Shape
  ? {
      [K in keyof T]: K extends keyof Shape
        ? unknown extends Shape[K]
          ? T[K] // free-form JSON (a model's input or output)
          : T[K] extends object
            ? Exactly<T[K], Shape[K]>
            : T[K]
        : never;
    }
  : never;

const request =
  <K extends CommandName>() =>
  <T extends CommandArgs<K> extends { req: infer R } ? R : never>(
    value: T & Exactly<T, CommandArgs<K> extends { req: infer R } ? R : never>,
  ) =>
    value;
const reply =
  <K extends CommandName>() =>
  <T extends CommandReply<K>>(value: T & Exactly<T, CommandReply<K>>) =>
    value;

const checked: Record<string, unknown> = {
  ReplicateCreateRequest: request<"replicate_create_prediction">()(ReplicateCreateRequest),
  ReplicateGetRequest: request<"replicate_get_prediction">()(ReplicateGetRequest),
  ReplicateModelRequest: request<"replicate_get_model">()(ReplicateModelRequest),
  ReplicateModelVersionRequest: request<"replicate_get_model_version">()(ReplicateModelVersionRequest),
  ReplicateSearchRequest: request<"replicate_search_models">()(ReplicateSearchRequest),
  ReplicateCollectionRequest: request<"replicate_get_collection">()(ReplicateCollectionRequest),
  BeginMediaUploadRequest: request<"media_upload_begin">()(BeginMediaUploadRequest),
  AppendMediaUploadChunkRequest: request<"media_upload_append_chunk">()(AppendMediaUploadChunkRequest),
  FinishMediaUploadRequest: request<"media_upload_finish">()(FinishMediaUploadRequest),
  CopyMediaUploadRequest: request<"media_upload_copy_from_path">()(CopyMediaUploadRequest),
  SaveOutputRequest: request<"save_output_to_disk">()(SaveOutputRequest),
  DownloadAndSaveRequest: request<"download_and_save_output">()(DownloadAndSaveRequest),
  SaveGenerationRequest: request<"save_generation_result">()(SaveGenerationRequest),
  SaveOutputResponse: reply<"save_output_to_disk">()(SaveOutputResponse),
  ReplicatePredictionResponse: reply<"replicate_get_prediction">()(ReplicatePredictionResponse),
  SaveGenerationResponse: reply<"save_generation_result">()(SaveGenerationResponse),
  MediaUploadResponse: reply<"media_upload_finish">()(MediaUploadResponse),
  BeginMediaUploadResponse: reply<"media_upload_begin">()(BeginMediaUploadResponse),
};

it("checks every shared record file against the command map", () => {
  const files = readdirSync(path.resolve(__dirname, "../../../tests/records"))
    .filter((name) => name.endsWith(".json"))
    .map((name) => name.slice(0, -".json".length));
  expect(Object.keys(checked).sort()).toEqual(files.sort());
});
