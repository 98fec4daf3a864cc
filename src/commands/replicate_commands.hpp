#pragma once
// The bridge to Replicate's HTTP API (version 1).

#include "commands/reply_records.hpp"
#include "commands/request_records.hpp"
#include "common/result.hpp"

namespace tessaloom {

Result<ReplicatePredictionResponse> replicate_create_prediction(const ReplicateCreateRequest& req);
Result<ReplicatePredictionResponse> replicate_get_prediction(const ReplicateGetRequest& req);
Result<ReplicateRawResponse> replicate_get_model(const ReplicateModelRequest& req);
Result<ReplicateRawResponse> replicate_get_model_version(const ReplicateModelVersionRequest& req);
Result<ReplicateRawResponse> replicate_search_models(const ReplicateSearchRequest& req);
Result<ReplicateRawResponse> replicate_get_collection(const ReplicateCollectionRequest& req);

}  // namespace tessaloom
