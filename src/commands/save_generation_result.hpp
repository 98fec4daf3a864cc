#pragma once
// Saving a finished generation into the day folder of the outputs folder, or of the folder the
// user chose for results.

#include "commands/reply_records.hpp"
#include "commands/request_records.hpp"
#include "common/result.hpp"

namespace tessaloom {

Result<SaveGenerationResponse> save_generation_result(const SaveGenerationRequest& req);

}  // namespace tessaloom
