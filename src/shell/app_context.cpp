#include "shell/app_context.hpp"

#include <charconv>
#include <utility>

#include "common/app_version.hpp"
#include "shell/default_window_icon.hpp"
#include "common/settings.hpp"

namespace tessaloom::shell {
namespace {

Result<std::uint64_t> parse_version_number(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
      (text.size() > 1 && text[0] == '0'))
    return Failure{"invalid version number `" + std::string(text) + "`"};
  return value;
}

WindowSettings main_window_settings() {
  WindowSettings window;
  window.title = "Tessaloom";
  window.width = 1280;
  window.height = 800;
  window.min_width = 800;
  window.min_height = 600;
  return window;
}

}  // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  if (auto plus = text.find('+'); plus != std::string_view::npos) {
    version.build = std::string(text.substr(plus + 1));
    text = text.substr(0, plus);
  }
  if (auto dash = text.find('-'); dash != std::string_view::npos) {
    version.pre_release = std::string(text.substr(dash + 1));
    text = text.substr(0, dash);
  }
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  for (int i = 0; i < 3; ++i) {
    auto dot = text.find('.');
    if ((i < 2) != (dot != std::string_view::npos))
      return Failure{"invalid semantic version `" + std::string(text) + "`"};
    auto number = parse_version_number(text.substr(0, dot));
    if (!number) return number.failure();
    *parts[i] = *number;
    text = dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
  }
  return version;
}

std::string to_string(const SemanticVersion& version) {
  std::string text = std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                     std::to_string(version.patch);
  if (!version.pre_release.empty()) text += "-" + version.pre_release;
  if (!version.build.empty()) text += "+" + version.build;
  return text;
}

Result<AppContext> build_generated_context(EmbeddedAssetTable assets) {
  ShellConfig config;
  config.product_name = "Tessaloom";
  config.version = std::string(app_version());
  config.identifier = "com.tessaloom.app";
  config.windows.push_back(main_window_settings());
  config.security.asset_scope.patterns = {"$DOCUMENT/Tessaloom/Uploads/**",
                                          "$DOCUMENT/Tessaloom/Outputs/**"};
  config.build.dev_url = "http://localhost:1420/";
  config.build.frontend_dist = "../dist";
  config.bundle_icons = {"icons/32x32.png", "icons/128x128.png", "icons/128x128@2x.png",
                         "icons/icon.icns", "icons/icon.ico"};
  const Settings settings = current_settings();
  Json updater = Json::object();
  updater["endpoints"] = Json::array({settings.update_endpoint});
  updater["pubkey"] = settings.update_public_key;
  config.plugins.emplace("updater", std::move(updater));
  config.plugins.emplace("sql", Json{{"preload", Json::array({"sqlite:tessaloom.db"})}});
  config.plugins.emplace("fs", Json{{"requireLiteralLeadingDot", false}});

  auto version = parse_semantic_version(std::string(app_version()));
  if (!version) return version.failure();

  AppContext context;
  context.config = std::move(config);
  context.assets = std::make_unique<const EmbeddedAssetTable>(std::move(assets));
  context.identity = PackageIdentity{"Tessaloom", std::move(*version), "Tessaloom",
                                     "Node-based generative AI workflows", "tessaloom"};
  context.default_window_icon = WindowIcon{&kDefaultWindowIcon, 32, 32};
  auto authority = build_command_authority();
  if (!authority) return authority.failure();
  context.authority = std::move(*authority);
  return context;
}

}  // namespace tessaloom::shell
