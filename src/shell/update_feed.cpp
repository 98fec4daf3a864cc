/*
 * Builds the updater's feed settings from two environment variables, each with a built-in
 * fallback.
 */
#include "shell/update_feed.hpp"

#include <cstdlib>

namespace tessaloom::shell {
namespace {

// A variable that is set but empty counts as unset, so the fallback is used for it too.
std::string setting(const char* name, const char* fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? value : fallback;
}

}  // namespace

UpdateFeed configured_update_feed() {
  return {setting("TESSALOOM_UPDATE_ENDPOINT",
                  "https://releases.tessaloom.app/releases/latest.json"),
          setting("TESSALOOM_UPDATE_PUBLIC_KEY",
                  "dW50cnVzdGVkIGNvbW1lbnQ6IG1pbmlzaWduIHB1YmxpYyBrZXkgQzg3MTQ3RkJFRDU3NTlDClJXU2"
                  "NkZFcrZnhTSEREWHllZzVISS95VjUremx3bVRqZW1MbGFRU3M2MjQxV0kvUjdOdExubUwyCg==")};
}

}  // namespace tessaloom::shell
