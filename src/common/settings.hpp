#pragma once
// Service addresses and keys the product builds in. Each has a built-in default that an
// environment variable overrides at start. A URL override is accepted only with https, or
// with plain http to a loopback address (127.0.0.0/8, [::1], localhost); a rejected override
// keeps the default and says so in one line on standard error.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace tessaloom {

struct Settings {
  // TESSALOOM_REPLICATE_API_BASE: the Replicate version-1 API base, without a trailing "/".
  std::string replicate_api_base;
  // TESSALOOM_FAL_ORIGIN: an origin (scheme, host, port) that takes every request the page
  // sends to fal.ai, path and query unchanged. None: the service's own hosts.
  std::optional<std::string> fal_origin;
  // TESSALOOM_UPDATE_ENDPOINT: the update feed.
  std::string update_endpoint;
  // TESSALOOM_UPDATE_PUBLIC_KEY: standard base64 of the signing tool's public-key file.
  std::string update_public_key;
  // TESSALOOM_WEBSITE_BASE: the product's website (changelog links), without a trailing "/".
  std::string website_base;
};

Settings default_settings();

using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// The defaults with every acceptable override from `lookup` applied; an empty variable counts
// as unset. Each rejected override writes one line to `warnings`.
Settings settings_from_environment(const EnvironmentLookup& lookup, std::ostream& warnings);

// The process's settings, read from the environment on first use.
Settings current_settings();

// Replaces the process's settings (start-up and tests).
void replace_settings(Settings settings);

// https, or http to a loopback host; an absolute URL with a host and no user information.
bool is_allowed_service_url(std::string_view url);

}  // namespace tessaloom
