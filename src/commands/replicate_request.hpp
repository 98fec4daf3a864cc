#pragma once
// One request to Replicate's HTTP API: the caller's token as a Bearer credential, an optional
// JSON body, and the three failure texts the bridge's commands answer with.

#include <optional>
#include <string>
#include <string_view>

#include "common/json.hpp"
#include "common/result.hpp"

namespace tessaloom {

// The largest response body held in memory; the API's answers (model schemas included) stay
// far below it.
inline constexpr std::size_t kReplicateBodyLimit = 64u << 20;

// GET or POST `url` with "Authorization: Bearer <token>" and, with a body, "Content-Type:
// application/json" and the body as compact JSON. Gives the 2xx body parsed as strict JSON
// (at most 127 deep), or one of "Request failed: ...", "Replicate API error: <code> <reason>
// - <body text>", "Failed to parse response: ...". The token is used for this request only.
Result<Json> send_replicate_request(std::string_view method, const std::string& url, const std::string& token,
                                    const std::optional<Json>& body);

}  // namespace tessaloom
