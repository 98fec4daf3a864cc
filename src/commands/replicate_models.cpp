/*
 * Answers four model lookups: each builds a URL from the API base setting and the request, sends a
 * GET through get_raw and passes the parsed body on unshaped. The URL builders do the encoding, so
 * request values are handed over raw.
 */
#include "commands/replicate_commands.hpp"
#include "commands/replicate_request.hpp"
#include "commands/replicate_urls.hpp"
#include "common/settings.hpp"

namespace tessaloom {
namespace {

// Failures keep the text send_replicate_request gave them; nullopt means neither a body nor a
// Content-Type header is sent.
Result<ReplicateRawResponse> get_raw(const std::string& url, const std::string& token) {
  auto answer = send_replicate_request("GET", url, token, std::nullopt);
  if (!answer) return answer.failure();
  return ReplicateRawResponse{std::move(answer).value()};
}

// Returned by value: the temporary lives until the caller's full expression ends, long enough for
// the string_view the URL builder takes.
std::string api_base() { return current_settings().replicate_api_base; }

}  // namespace

Result<ReplicateRawResponse> replicate_get_model(const ReplicateModelRequest& req) {
  return get_raw(replicate_model_url(api_base(), req.owner, req.name), req.api_key);
}

Result<ReplicateRawResponse> replicate_get_model_version(const ReplicateModelVersionRequest& req) {
  return get_raw(replicate_model_version_url(api_base(), req.owner, req.name, req.version_id), req.api_key);
}

Result<ReplicateRawResponse> replicate_search_models(const ReplicateSearchRequest& req) {
  return get_raw(replicate_search_url(api_base(), req.query), req.api_key);
}

Result<ReplicateRawResponse> replicate_get_collection(const ReplicateCollectionRequest& req) {
  return get_raw(replicate_collection_url(api_base(), req.slug), req.api_key);
}

}  // namespace tessaloom
