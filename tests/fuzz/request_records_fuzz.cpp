// The IPC request-record decoder: any JSON value decodes into each record or fails with a text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "commands/request_records.hpp"
#include "common/json.hpp"

namespace {

// The fold over the comma operator runs the lambda once per record type, left to right, on the
// same value. A refusal is fine as long as it carries a text.
template <class... Records>
void decode_each(const tessaloom::Json& value) {
  (
      [&] {
        auto decoded = tessaloom::decode_record<Records>(value);
        if (!decoded && decoded.error().empty()) std::abort();
      }(),
      ...);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  auto value = tessaloom::parse_json_strict(std::string_view(reinterpret_cast<const char*>(data), size), 127);
  // Bytes that are not JSON end here, because the decoders take a parsed value.
  if (!value) return 0;
  using namespace tessaloom;
  // The list is kept by hand: a new record type is fuzzed only once it is added here.
  decode_each<ReplicateCreateRequest, ReplicateGetRequest, ReplicateModelRequest, ReplicateModelVersionRequest,
              ReplicateSearchRequest, ReplicateCollectionRequest, BeginMediaUploadRequest,
              AppendMediaUploadChunkRequest, FinishMediaUploadRequest, CopyMediaUploadRequest, SaveOutputRequest,
              DownloadAndSaveRequest, GenerationMetadata, SaveGenerationRequest>(*value);
  return 0;
}
