/*
 * Answers the six Replicate commands with one fixed failure, without looking at the request or
 * sending anything. replicate_models.cpp and replicate_predictions.cpp define the same functions,
 * so a program links either this file or those two, never both.
 */
#include "commands/replicate_commands.hpp"

namespace tessaloom {
namespace {
const Failure kNotBuilt{"Replicate bridge is not available in this build"};
}

Result<ReplicatePredictionResponse> replicate_create_prediction(const ReplicateCreateRequest&) { return kNotBuilt; }
Result<ReplicatePredictionResponse> replicate_get_prediction(const ReplicateGetRequest&) { return kNotBuilt; }
Result<ReplicateRawResponse> replicate_get_model(const ReplicateModelRequest&) { return kNotBuilt; }
Result<ReplicateRawResponse> replicate_get_model_version(const ReplicateModelVersionRequest&) { return kNotBuilt; }
Result<ReplicateRawResponse> replicate_search_models(const ReplicateSearchRequest&) { return kNotBuilt; }
Result<ReplicateRawResponse> replicate_get_collection(const ReplicateCollectionRequest&) { return kNotBuilt; }

}  // namespace tessaloom
