#pragma once
// The reply records of the back-end commands. encode_reply writes the keys in the declared
// order below (not sorted), compact.

#include <optional>
#include <string>

#include "common/json.hpp"

namespace tessaloom {

struct SaveOutputResponse {
  std::string absolute_path;
  std::string file_name;
};

struct ReplicatePredictionResponse {
  std::string id;
  std::string status;
  Json output;                       // null when the service gave none
  std::optional<std::string> error;  // a string only when the service gave one
};

struct SaveGenerationResponse {
  std::string generation_id;
  std::string file_path;
  std::string file_name;
};

struct MediaUploadResponse {
  std::string absolute_path;
};

struct BeginMediaUploadResponse {
  std::string file_key;
  std::string absolute_path;
};

// The model service's body, written back compactly with object members in key order.
struct ReplicateRawResponse {
  Json body;
};

std::string encode_reply(const SaveOutputResponse& reply);
std::string encode_reply(const ReplicatePredictionResponse& reply);
std::string encode_reply(const SaveGenerationResponse& reply);
std::string encode_reply(const MediaUploadResponse& reply);
std::string encode_reply(const BeginMediaUploadResponse& reply);
std::string encode_reply(const ReplicateRawResponse& reply);

}  // namespace tessaloom
