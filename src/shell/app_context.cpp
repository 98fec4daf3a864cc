/*
 * Gathers the window, scope, build and plug-in settings into a local ShellConfig, then moves it
 * into an AppContext next to the asset table, the package identity, the icon and the command
 * authority. The version text and the command authority can each fail, and either failure is
 * returned in place of the context, so a caller does not receive a half-filled one.
 */
#include "shell/app_context.hpp"

#include <utility>

#include "common/app_version.hpp"
#include "shell/default_window_icon.hpp"
#include "common/settings.hpp"

namespace tessaloom::shell {
namespace {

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
  // Read once here: the endpoint and key go into the updater's JSON for this context.
  const Settings settings = current_settings();
  Json updater = Json::object();
  updater["endpoints"] = Json::array({settings.update_endpoint});
  updater["pubkey"] = settings.update_public_key;
  config.plugins.emplace("updater", std::move(updater));
  config.plugins.emplace("sql", Json{{"preload", Json::array({"sqlite:tessaloom.db"})}});
  config.plugins.emplace("fs", Json{{"requireLiteralLeadingDot", false}});

  // The same text already stands unparsed in config.version; the identity needs the parsed form.
  auto version = parse_semantic_version(app_version());
  if (!version) return Failure{"invalid semantic version `" + std::string(app_version()) + "`"};

  AppContext context;
  context.config = std::move(config);
  // Boxed on the heap, so the table's address stays the same when the context is moved.
  context.assets = std::make_unique<const EmbeddedAssetTable>(std::move(assets));
  context.identity = PackageIdentity{"Tessaloom", std::move(*version), "Tessaloom",
                                     "Node-based generative AI workflows", "tessaloom"};
  // The icon array has static storage, so this pointer stays valid for any context's lifetime.
  context.default_window_icon = WindowIcon{&kDefaultWindowIcon, 32, 32};
  auto authority = build_command_authority();
  if (!authority) return authority.failure();
  context.authority = std::move(*authority);
  return context;
}

}  // namespace tessaloom::shell
