#include "commands/media_upload_commands.hpp"

namespace tessaloom {
namespace {
const Failure kNotBuilt{"Media uploads are not available in this build"};
}

Result<BeginMediaUploadResponse> media_upload_begin(const BeginMediaUploadRequest&) { return kNotBuilt; }
Status media_upload_append_chunk(const AppendMediaUploadChunkRequest&) { return kNotBuilt; }
Result<MediaUploadResponse> media_upload_finish(const FinishMediaUploadRequest&) { return kNotBuilt; }
Result<MediaUploadResponse> media_upload_copy_from_path(const CopyMediaUploadRequest&) { return kNotBuilt; }

}  // namespace tessaloom
