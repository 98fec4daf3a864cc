#pragma once
// Saving a finished generation into the day's outputs folder.

#include "commands/reply_records.hpp"
#include "commands/request_records.hpp"
#include "common/result.hpp"

namespace tessaloom {

Result<SaveGenerationResponse> save_generation_result(const SaveGenerationRequest& req);

}  // namespace tessaloom
