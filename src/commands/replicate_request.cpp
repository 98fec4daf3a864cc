/*
 * Sends one request and sorts the outcome in a fixed order: no response, a status outside 200 to
 * 299, a body not read whole, a body that does not parse. The first that applies decides the
 * failure text.
 */
#include "commands/replicate_request.hpp"

#include "commands/path_text.hpp"
#include "common/http_client.hpp"
#include "common/http_status.hpp"

namespace tessaloom {

Result<Json> send_replicate_request(std::string_view method, const std::string& url, const std::string& token,
                                    const std::optional<Json>& body) {
  HttpRequest request;
  request.method = std::string(method);
  request.url = url;
  request.headers.push_back({"Authorization", "Bearer " + token});
  // A body holding JSON null still counts as a body; only nullopt leaves out both it and the
  // header.
  if (body) {
    request.headers.push_back({"Content-Type", "application/json"});
    request.body = write_json(*body);
  }

  auto response = http_fetch(request, kReplicateBodyLimit);
  if (!response) return Failure{"Request failed: " + response.error()};

  const long status = response->head.status;
  // Tested before body_error, so a 500 whose body broke off is still reported as an API error,
  // with nothing after the dash.
  if (status < 200 || status > 299) {
    // A body that could not be read whole is left out rather than shown cut off.
    const std::string text = response->body_error ? std::string() : utf8_lossy(response->body);
    return Failure{"Replicate API error: " + http_status_text(status) + " - " + text};
  }
  if (response->body_error) return Failure{"Failed to parse response: " + *response->body_error};
  auto parsed = parse_json_strict(response->body, kJsonMaxDepth);
  if (!parsed) return Failure{"Failed to parse response: " + parsed.error()};
  return std::move(parsed).value();
}

}  // namespace tessaloom
