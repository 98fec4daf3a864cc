/*
 * Starts a prediction with a POST or reads one with a GET, then reduces either answer to the same
 * record through prediction_from_body. Request, status and parse failures return before that step.
 */
#include "commands/replicate_commands.hpp"
#include "commands/replicate_request.hpp"
#include "commands/replicate_urls.hpp"
#include "common/settings.hpp"

namespace tessaloom {
namespace {

// The pointer refers into body, so body must outlive it unchanged. Null means no such key or no
// object at all; a key holding JSON null still gives a pointer.
const Json* member(const Json& body, const char* key) {
  if (!body.is_object()) return nullptr;
  const auto found = body.find(key);
  return found == body.end() ? nullptr : &*found;
}

std::optional<std::string> string_member(const Json& body, const char* key) {
  const Json* value = member(body, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

}  // namespace

// Accepts any JSON without failing: a body of [] gives empty id and status, null output and no
// error, and a numeric id also becomes empty.
ReplicatePredictionResponse prediction_from_body(const Json& body) {
  ReplicatePredictionResponse reply;
  reply.id = string_member(body, "id").value_or("");
  reply.status = string_member(body, "status").value_or("");
  const Json* output = member(body, "output");
  reply.output = output ? *output : Json(nullptr);
  reply.error = string_member(body, "error");
  return reply;
}

Result<ReplicatePredictionResponse> replicate_create_prediction(const ReplicateCreateRequest& req) {
  const std::string base = current_settings().replicate_api_base;
  Json body = Json::object();
  body["input"] = req.input;
  std::string url;
  // "latest" is never sent as a version: the URL with owner and name stands for it. Any other
  // value, even an empty one, goes in the body, and owner and name are then left out.
  if (req.version == "latest") {
    url = replicate_model_predictions_url(base, req.owner, req.name);
  } else {
    url = replicate_predictions_url(base);
    body["version"] = req.version;
  }
  auto answer = send_replicate_request("POST", url, req.api_key, body);
  if (!answer) return answer.failure();
  return prediction_from_body(*answer);
}

Result<ReplicatePredictionResponse> replicate_get_prediction(const ReplicateGetRequest& req) {
  const std::string url = replicate_prediction_url(current_settings().replicate_api_base, req.prediction_id);
  auto answer = send_replicate_request("GET", url, req.api_key, std::nullopt);
  if (!answer) return answer.failure();
  return prediction_from_body(*answer);
}

}  // namespace tessaloom
