#pragma once
// Saving outputs into Documents/Tessaloom/Outputs or a folder the caller names.

#include "commands/reply_records.hpp"
#include "commands/request_records.hpp"
#include "common/result.hpp"

namespace tessaloom {

Result<SaveOutputResponse> save_output_to_disk(const SaveOutputRequest& req);
Result<SaveOutputResponse> download_and_save_output(const DownloadAndSaveRequest& req);

}  // namespace tessaloom
