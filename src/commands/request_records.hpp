/*
 * Plain data structs, each carrying a compile-time description of itself: record_name is its name
 * as text, and fields() pairs every member with its JSON key. Member, key and position belong
 * together, so a new member has to be added to the struct and to fields() at the same place. The
 * std::optional members are the ones a request may leave without a value. The save commands take
 * their records by const reference and read the members directly.
 */
#pragma once
// The request records that the page sends under the IPC argument key `req`, each with its
// field table beside its members (commands/record_fields.hpp). Fields are in declaration order,
// which is also the order of the array form. A valid example of each is in tests/records/.

#include <optional>
#include <string>
#include <string_view>

#include "commands/record_fields.hpp"
#include "common/json.hpp"

namespace tessaloom {

// All members but input are text; input is kept as raw JSON, so its shape is not described by this
// record.
struct ReplicateCreateRequest {
  std::string api_key;
  std::string owner;
  std::string name;
  std::string version;
  Json input;

  static constexpr std::string_view record_name = "ReplicateCreateRequest";
  // The table is built from member pointers given as template arguments, so a misspelt member
  // fails to compile, while a misspelt key in the string would not be noticed by the compiler.
  static constexpr auto fields() {
    using R = ReplicateCreateRequest;
    return record_fields(field<&R::api_key>("api_key"),
                         field<&R::owner>("owner"),
                         field<&R::name>("name"),
                         field<&R::version>("version"),
                         field<&R::input>("input"));
  }
};

struct ReplicateGetRequest {
  std::string api_key;
  std::string prediction_id;

  static constexpr std::string_view record_name = "ReplicateGetRequest";
  // The key strings are what the page writes. Renaming a member is a local change as long as its
  // string stays the same.
  static constexpr auto fields() {
    using R = ReplicateGetRequest;
    return record_fields(field<&R::api_key>("api_key"),
                         field<&R::prediction_id>("prediction_id"));
  }
};

// Shares its three members and their order with the start of ReplicateCreateRequest and
// ReplicateModelVersionRequest, but they are separate types with no common base, so a change to
// one does not reach the others.
struct ReplicateModelRequest {
  std::string api_key;
  std::string owner;
  std::string name;

  static constexpr std::string_view record_name = "ReplicateModelRequest";
  static constexpr auto fields() {
    using R = ReplicateModelRequest;
    return record_fields(field<&R::api_key>("api_key"),
                         field<&R::owner>("owner"),
                         field<&R::name>("name"));
  }
};

// All four members are strings, so in the array form a mix-up such as name before owner passes
// every kind check and lands in the wrong member. Only the order tells them apart.
struct ReplicateModelVersionRequest {
  std::string api_key;
  std::string owner;
  std::string name;
  std::string version_id;

  static constexpr std::string_view record_name = "ReplicateModelVersionRequest";
  static constexpr auto fields() {
    using R = ReplicateModelVersionRequest;
    return record_fields(field<&R::api_key>("api_key"),
                         field<&R::owner>("owner"),
                         field<&R::name>("name"),
                         field<&R::version_id>("version_id"));
  }
};

struct ReplicateSearchRequest {
  std::string api_key;
  std::string query;

  static constexpr std::string_view record_name = "ReplicateSearchRequest";
  static constexpr auto fields() {
    using R = ReplicateSearchRequest;
    return record_fields(field<&R::api_key>("api_key"),
                         field<&R::query>("query"));
  }
};

struct ReplicateCollectionRequest {
  std::string api_key;
  std::string slug;

  static constexpr std::string_view record_name = "ReplicateCollectionRequest";
  static constexpr auto fields() {
    using R = ReplicateCollectionRequest;
    return record_fields(field<&R::api_key>("api_key"),
                         field<&R::slug>("slug"));
  }
};

struct BeginMediaUploadRequest {
  std::string node_id;
  std::string file_name;
  std::string mime_type;

  static constexpr std::string_view record_name = "BeginMediaUploadRequest";
  static constexpr auto fields() {
    using R = BeginMediaUploadRequest;
    return record_fields(field<&R::node_id>("node_id"),
                         field<&R::file_name>("file_name"),
                         field<&R::mime_type>("mime_type"));
  }
};

// file_key is the one member shared with FinishMediaUploadRequest; node_id and the file's name
// appear only in BeginMediaUploadRequest.
struct AppendMediaUploadChunkRequest {
  std::string file_key;
  std::string bytes_base64;

  static constexpr std::string_view record_name = "AppendMediaUploadChunkRequest";
  static constexpr auto fields() {
    using R = AppendMediaUploadChunkRequest;
    return record_fields(field<&R::file_key>("file_key"),
                         field<&R::bytes_base64>("bytes_base64"));
  }
};

struct FinishMediaUploadRequest {
  std::string file_key;

  static constexpr std::string_view record_name = "FinishMediaUploadRequest";
  static constexpr auto fields() {
    using R = FinishMediaUploadRequest;
    return record_fields(field<&R::file_key>("file_key"));
  }
};

struct CopyMediaUploadRequest {
  std::string node_id;
  std::string source_path;
  std::string file_name;

  static constexpr std::string_view record_name = "CopyMediaUploadRequest";
  static constexpr auto fields() {
    using R = CopyMediaUploadRequest;
    return record_fields(field<&R::node_id>("node_id"),
                         field<&R::source_path>("source_path"),
                         field<&R::file_name>("file_name"));
  }
};

// save_output_to_disk reads this record. The extension is checked before anything is written, and
// bytes_base64 has to pass the strict base64_decode, padding included.
struct SaveOutputRequest {
  std::string node_id;
  std::string extension;
  std::string bytes_base64;
  // No value selects outputs_dir(). An empty string is still a value and goes to
  // caller_output_folder like any other.
  std::optional<std::string> output_dir;

  static constexpr std::string_view record_name = "SaveOutputRequest";
  static constexpr auto fields() {
    using R = SaveOutputRequest;
    return record_fields(field<&R::node_id>("node_id"),
                         field<&R::extension>("extension"),
                         field<&R::bytes_base64>("bytes_base64"),
                         field<&R::output_dir>("output_dir"));
  }
};

// The counterpart of SaveOutputRequest for content that is fetched from url instead of being
// carried in the request; the folder and extension rules are the same.
struct DownloadAndSaveRequest {
  std::string node_id;
  std::string url;
  std::string extension;
  std::optional<std::string> output_dir;

  static constexpr std::string_view record_name = "DownloadAndSaveRequest";
  static constexpr auto fields() {
    using R = DownloadAndSaveRequest;
    return record_fields(field<&R::node_id>("node_id"),
                         field<&R::url>("url"),
                         field<&R::extension>("extension"),
                         field<&R::output_dir>("output_dir"));
  }
};

// Here output_dir is a plain string, unlike in the two save records above, so there is no default
// folder to fall back on.
struct OutputFolderRequest {
  std::string output_dir;

  static constexpr std::string_view record_name = "OutputFolderRequest";
  static constexpr auto fields() {
    using R = OutputFolderRequest;
    return record_fields(field<&R::output_dir>("output_dir"));
  }
};

struct GenerationMetadata {
  std::string prompt;
  std::string model_id;
  std::string workflow_snapshot;
  // The value "text" makes save_generation_result write output_url itself to the file; every other
  // value makes it download from output_url.
  std::string media_type;

  static constexpr std::string_view record_name = "GenerationMetadata";
  static constexpr auto fields() {
    using R = GenerationMetadata;
    return record_fields(field<&R::prompt>("prompt"),
                         field<&R::model_id>("model_id"),
                         field<&R::workflow_snapshot>("workflow_snapshot"),
                         field<&R::media_type>("media_type"));
  }
};

// The only record here that holds another record: metadata is a nested value with its own table.
struct SaveGenerationRequest {
  // Despite its name this holds the generated text itself when metadata.media_type is "text".
  std::string output_url;
  GenerationMetadata metadata;
  // The folder the user chose for results (its day folder receives the file); none: the
  // default day folder under Documents.
  std::optional<std::string> output_dir;

  static constexpr std::string_view record_name = "SaveGenerationRequest";
  // Counts output_url and metadata, the leading fields that are not optional. A new required field
  // has to go before output_dir and raise this number.
  static constexpr std::size_t required_array_elements = 2;
  static constexpr auto fields() {
    using R = SaveGenerationRequest;
    return record_fields(field<&R::output_url>("output_url"),
                         field<&R::metadata>("metadata"),
                         field<&R::output_dir>("output_dir"));
  }
};

}  // namespace tessaloom
