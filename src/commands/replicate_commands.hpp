#pragma once
// The bridge to Replicate's HTTP API (version 1): each command makes one request with the
// caller's token and answers with what the service returned. Nothing is kept between calls.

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

// The prediction record of a service body: "id" and "status" when they are strings (else
// empty), "output" as it is (null when absent), "error" when it is a string (else null).
ReplicatePredictionResponse prediction_from_body(const Json& body);

}  // namespace tessaloom
