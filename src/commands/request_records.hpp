#pragma once
// The request records that the page sends under the IPC argument key `req`. Fields are in
// declaration order, which is also the order of the array form.

#include <optional>
#include <string>

#include "common/json.hpp"
#include "common/result.hpp"

namespace tessaloom {

struct ReplicateCreateRequest {
  std::string api_key;
  std::string owner;
  std::string name;
  std::string version;
  Json input;
};

struct ReplicateGetRequest {
  std::string api_key;
  std::string prediction_id;
};

struct ReplicateModelRequest {
  std::string api_key;
  std::string owner;
  std::string name;
};

struct ReplicateModelVersionRequest {
  std::string api_key;
  std::string owner;
  std::string name;
  std::string version_id;
};

struct ReplicateSearchRequest {
  std::string api_key;
  std::string query;
};

struct ReplicateCollectionRequest {
  std::string api_key;
  std::string slug;
};

struct BeginMediaUploadRequest {
  std::string node_id;
  std::string file_name;
  std::string mime_type;
};

struct AppendMediaUploadChunkRequest {
  std::string file_key;
  std::string bytes_base64;
};

struct FinishMediaUploadRequest {
  std::string file_key;
};

struct CopyMediaUploadRequest {
  std::string node_id;
  std::string source_path;
  std::string file_name;
};

struct SaveOutputRequest {
  std::string node_id;
  std::string extension;
  std::string bytes_base64;
  std::optional<std::string> output_dir;
};

struct DownloadAndSaveRequest {
  std::string node_id;
  std::string url;
  std::string extension;
  std::optional<std::string> output_dir;
};

struct GenerationMetadata {
  std::string prompt;
  std::string model_id;
  std::string workflow_snapshot;
  std::string media_type;
};

struct SaveGenerationRequest {
  std::string output_url;
  GenerationMetadata metadata;
};

// decode_record<R>(value): the record, or the one-line failure reason
// ("missing field `node_id`", "invalid type: integer `5`, expected a string", ...).
template <class Record>
Result<Record> decode_record(const Json& value);

}  // namespace tessaloom
