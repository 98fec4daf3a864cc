#pragma once
// The update feed's document and the choice of this platform's newer release.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/json.hpp"
#include "common/semantic_version.hpp"
#include "common/result.hpp"

namespace tessaloom::updater {

// The feed's key for this build's platform.
inline constexpr std::string_view kPlatformKey = "linux-x86_64";

struct AvailableUpdate {
  std::string current_version;
  std::string version;
  std::optional<std::string> date;
  std::optional<std::string> body;  // release notes
  std::string download_url;
  std::string signature;  // base64 of the signature file, as the feed gives it
  Json raw_json;
};

// nullopt: nothing newer for this platform. A failure: the feed cannot be used.
Result<std::optional<AvailableUpdate>> select_update(std::string_view feed_body,
                                                     std::string_view current_version);

// The record the page receives from a check (camelCase keys, the resource id added by the caller).
Json update_to_json(const AvailableUpdate& update, long long resource_id);

}  // namespace tessaloom::updater
