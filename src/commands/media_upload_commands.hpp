/*
 * Begin creates the empty file and hands out the file_key that append and finish take; finish
 * refuses a key whose latest append could not be written.
 */
#pragma once
// Media uploads into Documents/Tessaloom/Uploads.

#include "commands/reply_records.hpp"
#include "commands/request_records.hpp"
#include "common/result.hpp"

namespace tessaloom {

Result<BeginMediaUploadResponse> media_upload_begin(const BeginMediaUploadRequest& req);
Status media_upload_append_chunk(const AppendMediaUploadChunkRequest& req);
Result<MediaUploadResponse> media_upload_finish(const FinishMediaUploadRequest& req);
Result<MediaUploadResponse> media_upload_copy_from_path(const CopyMediaUploadRequest& req);

}  // namespace tessaloom
