// The record files in tests/records/ are shared with the page's tests: the page checks them
// against its command map, and here each request file must decode into its record with every
// key a field of it, and each reply file must have exactly the keys that the reply writes. So
// a field renamed on either side fails one of the two suites.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "commands/reply_records.hpp"
#include "commands/request_records.hpp"

namespace tessaloom {
namespace {

// Rooted at the source directory given by a compile-time macro, not at the folder the test happens
// to run from.
const std::filesystem::path kRecords = std::filesystem::path(TESSALOOM_SOURCE_DIR) / "tests" / "records";

// A file that can't be opened streams no characters, so it reaches the parser as empty text and is
// reported as a parse failure under its name. The caller then gets a null value instead of an
// exception.
Json read_record_file(const std::string& name) {
  std::ifstream in(kRecords / (name + ".json"));
  std::stringstream text;
  text << in.rdbuf();
  auto parsed = parse_json_strict(text.str(), kJsonMaxDepth);
  EXPECT_TRUE(parsed.ok()) << name << ": " << (parsed.ok() ? "" : parsed.error());
  return parsed.ok() ? parsed.value() : Json();
}

// A value that is not an object gives an empty set, so a null from a failed read has no keys to
// compare.
std::set<std::string> keys_of(const Json& object) {
  std::set<std::string> keys;
  if (object.is_object())
    for (auto member = object.cbegin(); member != object.cend(); ++member) keys.insert(member.key());
  return keys;
}

template <class R>
std::set<std::string> field_names() {
  std::set<std::string> names;
  for (const auto& field : R::fields()) names.insert(std::string(field.name));
  return names;
}

// Decodes, and finds no key that the record would skip as unknown.
template <class R>
void check_request(const Json& value, const std::string& where) {
  // The expectations here don't stop the function, so one run reports both a failed decode and the
  // unknown keys.
  auto decoded = decode_record<R>(value);
  EXPECT_TRUE(decoded.ok()) << where << ": " << (decoded.ok() ? "" : decoded.error());
  const auto fields = field_names<R>();
  // Decoding alone would miss a misspelled optional key. For example, `outputDir` in a
  // SaveOutputRequest file would decode with `output_dir` merely absent, and only this loop would
  // fail.
  for (const auto& key : keys_of(value)) EXPECT_TRUE(fields.contains(key)) << where << ": unknown key " << key;
}

template <class R>
std::function<void(const Json&)> request(const std::string& name) {
  // `name` is captured by value because the returned function is kept in the map after this call
  // has ended.
  return [name](const Json& value) { check_request<R>(value, name); };
}

template <class R>
std::function<void(const Json&)> reply(const std::string& name) {
  return [name](const Json& value) {
    // The expected keys come from encoding a default-built record. This relies on the encoder
    // writing a key even for an empty field, as it does with `"error":null`, and on R being
    // default constructible. Only the key sets are compared, not their order or values.
    auto written = parse_json_strict(encode_reply(R{}), kJsonMaxDepth);
    // In a lambda that returns void, a fatal assertion leaves just this check, and the loop over
    // the other records goes on.
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(keys_of(value), keys_of(written.value())) << name;
  };
}

TEST(RecordFiles, EachFileMatchesItsRecord) {
  // Each key is the stem of a file in the records folder. A new record needs both an entry here
  // and its file, or one of the two comparisons below fails.
  const std::map<std::string, std::function<void(const Json&)>> checks = {
      {"ReplicateCreateRequest", request<ReplicateCreateRequest>("ReplicateCreateRequest")},
      {"ReplicateGetRequest", request<ReplicateGetRequest>("ReplicateGetRequest")},
      {"ReplicateModelRequest", request<ReplicateModelRequest>("ReplicateModelRequest")},
      {"ReplicateModelVersionRequest", request<ReplicateModelVersionRequest>("ReplicateModelVersionRequest")},
      {"ReplicateSearchRequest", request<ReplicateSearchRequest>("ReplicateSearchRequest")},
      {"ReplicateCollectionRequest", request<ReplicateCollectionRequest>("ReplicateCollectionRequest")},
      {"BeginMediaUploadRequest", request<BeginMediaUploadRequest>("BeginMediaUploadRequest")},
      {"AppendMediaUploadChunkRequest", request<AppendMediaUploadChunkRequest>("AppendMediaUploadChunkRequest")},
      {"FinishMediaUploadRequest", request<FinishMediaUploadRequest>("FinishMediaUploadRequest")},
      {"CopyMediaUploadRequest", request<CopyMediaUploadRequest>("CopyMediaUploadRequest")},
      {"SaveOutputRequest", request<SaveOutputRequest>("SaveOutputRequest")},
      {"DownloadAndSaveRequest", request<DownloadAndSaveRequest>("DownloadAndSaveRequest")},
      {"SaveGenerationRequest",
       [](const Json& value) {
         check_request<SaveGenerationRequest>(value, "SaveGenerationRequest");
         // The first check sees only top-level keys, so the nested record gets a check of its own.
         // An absent `metadata` becomes an empty object, which fails for its missing fields.
         check_request<GenerationMetadata>(value.value("metadata", Json::object()), "SaveGenerationRequest.metadata");
       }},
      {"SaveOutputResponse", reply<SaveOutputResponse>("SaveOutputResponse")},
      {"ReplicatePredictionResponse", reply<ReplicatePredictionResponse>("ReplicatePredictionResponse")},
      {"SaveGenerationResponse", reply<SaveGenerationResponse>("SaveGenerationResponse")},
      {"MediaUploadResponse", reply<MediaUploadResponse>("MediaUploadResponse")},
      {"BeginMediaUploadResponse", reply<BeginMediaUploadResponse>("BeginMediaUploadResponse")},
  };
  std::set<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(kRecords))
    if (entry.path().extension() == ".json") files.insert(entry.path().stem().string());
  for (const auto& [name, check] : checks) {
    EXPECT_TRUE(files.contains(name)) << "no file for " << name;
    // The guard keeps an absent file from being reported a second time as bad JSON.
    if (files.contains(name)) check(read_record_file(name));
  }
  // The reverse direction: a file added without an entry in `checks` would otherwise never be
  // looked at.
  for (const auto& name : files) EXPECT_TRUE(checks.contains(name)) << "no record checks " << name << ".json";
}

}  // namespace
}  // namespace tessaloom
