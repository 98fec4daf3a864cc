/*
 * Builds Settings from made-up environments and checks which overrides are accepted, what they
 * become and what is warned about. The helper feeds a map to settings_from_environment through its
 * lookup callback, so the tests need not change the process environment, and gathers the warnings
 * as text. A refused override leaves the default in place and writes one line, while an accepted
 * or empty one writes nothing.
 */
#include "common/settings.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <sstream>

namespace tessaloom {
namespace {

// A name missing from the map is reported as unset, which differs from one present with an empty
// value. The warnings string is overwritten and not appended to, so one string can serve several
// calls; with a null pointer the text is dropped.
Settings with_environment(const std::map<std::string, std::string>& environment, std::string* warnings = nullptr) {
  std::ostringstream out;
  Settings settings = settings_from_environment(
      [&](std::string_view name) -> std::optional<std::string> {
        const auto found = environment.find(std::string(name));
        if (found == environment.end()) return std::nullopt;
        return found->second;
      },
      out);
  if (warnings) *warnings = out.str();
  return settings;
}

// Counts newline characters, so a warning is counted only if it ends its line.
std::size_t line_count(const std::string& text) { return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')); }

TEST(Settings, DefaultsAreSecureAndComplete) {
  std::string warnings;
  const Settings settings = with_environment({}, &warnings);
  EXPECT_EQ(warnings, "");
  EXPECT_EQ(settings.replicate_api_base, "https://api.replicate.com/v1");
  EXPECT_FALSE(settings.fal_origin);
  // The two sizes pin the built-in values, so a change to either value has to be matched here.
  EXPECT_EQ(settings.update_endpoint.size(), 51u);
  EXPECT_TRUE(settings.update_endpoint.ends_with("/releases/latest.json"));
  EXPECT_EQ(settings.update_public_key.size(), 152u);
  EXPECT_TRUE(is_allowed_service_url(settings.update_endpoint));
  EXPECT_TRUE(is_allowed_service_url(settings.website_base));
  // The built-in key must itself pass the check that overrides get.
  EXPECT_EQ(with_environment({{"TESSALOOM_UPDATE_PUBLIC_KEY", settings.update_public_key}}, &warnings)
                .update_public_key,
            settings.update_public_key);
  // The override equals the default, so the comparison above would hold even if the key were
  // refused. The empty warning text is what shows that it was accepted.
  EXPECT_EQ(warnings, "");
}

TEST(Settings, UrlOverridesAcceptOnlyHttpsOrLoopbackHttp) {
  const struct {
    std::string value;
    bool accepted;
  } cases[] = {
      {"https://replicate.example/v1", true},
      {"http://127.0.0.1:8080/v1", true},
      {"http://127.45.3.9/v1", true},
      {"http://localhost:9/v1", true},
      {"http://[::1]:9/v1", true},
      {"http://128.0.0.1/v1", false},
      {"http://127.0.0.1.example.com/v1", false},
      {"http://localhost.example.com/v1", false},
      {"http://10.0.0.1/v1", false},
      {"ftp://127.0.0.1/v1", false},
      {"https://user:pw@replicate.example/v1", false},
      {"not a url", false},
      {"/v1", false},
  };
  for (const auto& c : cases) {
    std::string warnings;
    const Settings settings = with_environment({{"TESSALOOM_REPLICATE_API_BASE", c.value}}, &warnings);
    // An accepted value is stored as given, and a refused one must leave no trace in the field.
    EXPECT_EQ(settings.replicate_api_base, c.accepted ? c.value : default_settings().replicate_api_base) << c.value;
    EXPECT_EQ(line_count(warnings), c.accepted ? 0u : 1u) << c.value;
    if (!c.accepted) {
      EXPECT_NE(warnings.find("TESSALOOM_REPLICATE_API_BASE"), std::string::npos);
    }
  }
}

TEST(Settings, EachOverrideLandsInItsOwnField) {
  std::string warnings;
  // The ports 1 to 4 differ so that a value landing in the wrong field is noticed. A trailing
  // slash is removed from the API base and the origin, while the endpoint keeps its query.
  const Settings settings = with_environment({{"TESSALOOM_REPLICATE_API_BASE", "http://127.0.0.1:1/v1/"},
                                              {"TESSALOOM_FAL_ORIGIN", "http://127.0.0.1:2/"},
                                              {"TESSALOOM_UPDATE_ENDPOINT", "http://127.0.0.1:3/latest.json?x=1"},
                                              {"TESSALOOM_WEBSITE_BASE", "http://localhost:4"}},
                                             &warnings);
  EXPECT_EQ(warnings, "");
  EXPECT_EQ(settings.replicate_api_base, "http://127.0.0.1:1/v1");
  EXPECT_EQ(settings.fal_origin, "http://127.0.0.1:2");
  EXPECT_EQ(settings.update_endpoint, "http://127.0.0.1:3/latest.json?x=1");
  EXPECT_EQ(settings.website_base, "http://localhost:4");
}

TEST(Settings, MalformedOverridesKeepTheDefaultWithOneLineEach) {
  std::string warnings;
  // The origin is refused because it has a path, the key because it fails the key check, and the
  // website because it is plain http to a host that is not loopback. With the silent empty value,
  // four overrides give three lines.
  const Settings settings = with_environment({{"TESSALOOM_FAL_ORIGIN", "http://127.0.0.1:2/some/path"},
                                              {"TESSALOOM_UPDATE_PUBLIC_KEY", "bm90IGEga2V5Cg=="},
                                              {"TESSALOOM_WEBSITE_BASE", "http://evil.example"},
                                              {"TESSALOOM_UPDATE_ENDPOINT", ""}},
                                             &warnings);
  EXPECT_FALSE(settings.fal_origin);
  EXPECT_EQ(settings.update_public_key, default_settings().update_public_key);
  EXPECT_EQ(settings.website_base, default_settings().website_base);
  EXPECT_EQ(settings.update_endpoint, default_settings().update_endpoint);  // empty counts as unset
  EXPECT_EQ(line_count(warnings), 3u);
}

TEST(Settings, TheBuiltInUpdateFeedAndKeyAreUsable) {
  // They are build settings; a release built with a malformed value must not pass its tests.
  const Settings built_in = default_settings();
  EXPECT_TRUE(is_allowed_service_url(built_in.update_endpoint)) << built_in.update_endpoint;
  // Handed back as an override, the built-in key passes the same check as any other key.
  std::string warnings;
  // The returned settings are not needed, since a refusal would show up as a warning.
  with_environment({{"TESSALOOM_UPDATE_PUBLIC_KEY", built_in.update_public_key}}, &warnings);
  EXPECT_EQ(warnings, "");
}

}  // namespace
}  // namespace tessaloom
