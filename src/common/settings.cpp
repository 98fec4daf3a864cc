/*
 * Builds the process's settings from built-in values and lets environment variables replace them
 * one by one. A URL goes through libcurl's parser and the rules of its kind, and a public key must
 * decode to the expected record; a refused value leaves the built-in one in place and writes a
 * warning. The environment is read at the first current_settings call, unless replace_settings has
 * already stored settings. Both work on one stored value under one mutex, and callers get copies.
 */
#include "common/settings.hpp"

#include <curl/curl.h>

#include <cstdlib>
#include <iostream>
#include <memory>
#include <mutex>
#include <vector>

#include "common/base64.hpp"

namespace tessaloom {
namespace {

constexpr std::string_view kReplicateApiBase = "https://api.replicate.com/v1";
// The update feed and the release key's public half (a minisign Ed25519 key file, base64) are
// build settings: a releaser builds with the public half of a key pair they hold (see README).
constexpr std::string_view kUpdateEndpoint = TESSALOOM_BUILTIN_UPDATE_ENDPOINT;
constexpr std::string_view kUpdatePublicKey = TESSALOOM_BUILTIN_UPDATE_PUBLIC_KEY;
constexpr std::string_view kWebsiteBase = "https://tessaloom.com";

// Lets a unique_ptr own the libcurl handle, so that the early returns in parse_url release it too.
struct UrlDeleter {
  void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

struct UrlParts {
  std::string scheme;
  std::string host;
  std::string path;
  bool has_user = false;
  bool has_query = false;
  bool has_fragment = false;
};

std::optional<std::string> url_part(CURLU* url, CURLUPart part) {
  char* text = nullptr;
  if (curl_url_get(url, part, &text, 0) != CURLUE_OK || !text) return std::nullopt;
  // libcurl allocated the text, so it is copied and then given back with curl_free. A part the URL
  // lacks comes out as nullopt, which parse_url uses to test for presence.
  std::string copy(text);
  curl_free(text);
  return copy;
}

std::optional<UrlParts> parse_url(std::string_view text) {
  std::unique_ptr<CURLU, UrlDeleter> url(curl_url());
  if (!url) return std::nullopt;
  // The view need not end in a NUL, which libcurl's C string needs.
  const std::string owned(text);
  // With no flags set, libcurl does not guess a scheme, so "example.com/x" is refused.
  if (curl_url_set(url.get(), CURLUPART_URL, owned.c_str(), 0) != CURLUE_OK) return std::nullopt;
  UrlParts parts;
  auto scheme = url_part(url.get(), CURLUPART_SCHEME);
  auto host = url_part(url.get(), CURLUPART_HOST);
  if (!scheme || !host || host->empty()) return std::nullopt;
  parts.scheme = *scheme;
  parts.host = *host;
  // A URL without a path counts as having "/", which the origin rule in accept_url relies on.
  parts.path = url_part(url.get(), CURLUPART_PATH).value_or("/");
  parts.has_user = url_part(url.get(), CURLUPART_USER).has_value() ||
                   url_part(url.get(), CURLUPART_PASSWORD).has_value();
  parts.has_query = url_part(url.get(), CURLUPART_QUERY).has_value();
  parts.has_fragment = url_part(url.get(), CURLUPART_FRAGMENT).has_value();
  return parts;
}

std::string lower_ascii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

bool is_loopback_ipv4(std::string_view host) {
  int octets = 0;
  while (true) {
    std::size_t digits = 0;
    unsigned value = 0;
    // Stopping at three digits keeps value at 999 or less; a fourth digit stays in host and then
    // fails the test for a dot.
    while (digits < host.size() && host[digits] >= '0' && host[digits] <= '9' && digits < 3) {
      value = value * 10 + static_cast<unsigned>(host[digits] - '0');
      ++digits;
    }
    if (digits == 0 || value > 255) return false;
    if (octets == 0 && value != 127) return false;
    ++octets;
    host.remove_prefix(digits);
    if (host.empty()) return octets == 4;
    // Text left after the fourth part, as in "127.0.0.1.5", is refused here.
    if (host.front() != '.' || octets == 4) return false;
    host.remove_prefix(1);
  }
}

bool is_loopback_host(const std::string& host) {
  const std::string lower = lower_ascii(host);
  // Names are compared whole, so "localhost.example.com" does not count. libcurl gives an IPv6
  // host with its brackets.
  return lower == "localhost" || lower == "[::1]" || is_loopback_ipv4(lower);
}

std::string without_trailing_slashes(std::string text) {
  while (!text.empty() && text.back() == '/') text.pop_back();
  return text;
}

// Base64 of a two-line public-key file whose second line holds the Ed25519 key record:
// the algorithm tag "Ed", an 8-byte key id and the 32-byte key.
bool is_public_key_file(std::string_view encoded) {
  const auto file = base64_decode(encoded);
  if (!file) return false;
  const std::string& text = *file;
  const auto first_end = text.find('\n');
  if (first_end == std::string::npos || text.back() != '\n') return false;
  // Leaves out the first line, its newline and the last newline: for "c\nKEY\n" the size is 6 and
  // first_end is 1, which gives a length of 3. If the text has a single newline, the length wraps
  // round and substr clips it to an empty line.
  const std::string key_line = text.substr(first_end + 1, text.size() - first_end - 2);
  if (key_line.find('\n') != std::string::npos) return false;
  const auto record = base64_decode(key_line);
  // 42 is the 2-byte tag, the 8-byte id and the 32-byte key together.
  return record && record->size() == 42 && record->starts_with("Ed");
}

// A base may have a path but no query, an origin neither, and an endpoint both.
enum class UrlKind { base, origin, endpoint };

// Returns the URL in the form to store, or nullopt with reason filled in; on success reason is
// left untouched.
std::optional<std::string> accept_url(const std::string& value, UrlKind kind, std::string& reason) {
  const auto parts = parse_url(value);
  if (!parts || parts->has_user || parts->has_fragment) {
    reason = "not an absolute URL with a host";
    return std::nullopt;
  }
  const std::string scheme = lower_ascii(parts->scheme);
  if (!(scheme == "https" || (scheme == "http" && is_loopback_host(parts->host)))) {
    reason = "only https, or http to a loopback address, is accepted";
    return std::nullopt;
  }
  if (kind != UrlKind::endpoint && parts->has_query) {
    reason = "a query is not accepted here";
    return std::nullopt;
  }
  if (kind == UrlKind::origin && parts->path != "/") {
    reason = "an origin has no path";
    return std::nullopt;
  }
  return kind == UrlKind::endpoint ? value : without_trailing_slashes(value);
}

std::mutex& settings_mutex() {
  static std::mutex mutex;
  return mutex;
}

std::optional<Settings>& process_settings() {
  static std::optional<Settings> settings;
  return settings;
}

}  // namespace

bool is_allowed_service_url(std::string_view url) {
  std::string reason;
  // Uses the endpoint rules, under which both a path and a query are accepted; the reason for a
  // refusal is dropped.
  return accept_url(std::string(url), UrlKind::endpoint, reason).has_value();
}

Settings default_settings() {
  Settings settings;
  settings.replicate_api_base = kReplicateApiBase;
  settings.update_endpoint = kUpdateEndpoint;
  settings.update_public_key = kUpdatePublicKey;
  settings.website_base = kWebsiteBase;
  return settings;
}

Settings settings_from_environment(const EnvironmentLookup& lookup, std::ostream& warnings) {
  Settings settings = default_settings();
  auto read = [&](std::string_view name) -> std::optional<std::string> {
    auto value = lookup(name);
    // An empty variable counts as unset and causes no warning.
    if (!value || value->empty()) return std::nullopt;
    return value;
  };
  auto reject = [&](std::string_view name, const std::string& reason) {
    warnings << "tessaloom: ignoring " << name << ": " << reason << "; using the built-in value\n";
  };
  // Calls assign after the value has been accepted, so a refused one leaves the built-in setting
  // as it was.
  auto override_url = [&](std::string_view name, UrlKind kind, auto assign) {
    const auto value = read(name);
    if (!value) return;
    std::string reason;
    if (auto accepted = accept_url(*value, kind, reason)) {
      assign(std::move(*accepted));
    } else {
      reject(name, reason);
    }
  };

  override_url("TESSALOOM_REPLICATE_API_BASE", UrlKind::base,
               [&](std::string url) { settings.replicate_api_base = std::move(url); });
  override_url("TESSALOOM_FAL_ORIGIN", UrlKind::origin, [&](std::string url) { settings.fal_origin = std::move(url); });
  override_url("TESSALOOM_UPDATE_ENDPOINT", UrlKind::endpoint,
               [&](std::string url) { settings.update_endpoint = std::move(url); });
  override_url("TESSALOOM_WEBSITE_BASE", UrlKind::base, [&](std::string url) { settings.website_base = std::move(url); });
  if (const auto key = read("TESSALOOM_UPDATE_PUBLIC_KEY")) {
    if (is_public_key_file(*key)) {
      // Stored in its base64 form; the decoding above serves as a check.
      settings.update_public_key = *key;
    } else {
      reject("TESSALOOM_UPDATE_PUBLIC_KEY", "not the base64 of an Ed25519 public-key file");
    }
  }
  return settings;
}

Settings current_settings() {
  std::lock_guard lock(settings_mutex());
  auto& settings = process_settings();
  // Held under the lock, so threads that arrive together do not both read the environment and
  // repeat the warnings.
  if (!settings) {
    settings = settings_from_environment(
        [](std::string_view name) -> std::optional<std::string> {
          // getenv needs a NUL-terminated name, which the view does not promise.
          const char* value = std::getenv(std::string(name).c_str());
          if (!value) return std::nullopt;
          return std::string(value);
        },
        std::cerr);
  }
  return *settings;
}

void replace_settings(Settings settings) {
  std::lock_guard lock(settings_mutex());
  // Copies handed out earlier keep their old values; later current_settings calls return the new
  // ones.
  process_settings() = std::move(settings);
}

}  // namespace tessaloom
