#pragma once
// The application's built-in configuration: one value made from constants at start-up and
// read-only afterwards. The shell takes the identity, the window, the local-file scope, the
// plug-in settings, the command authority and the page's files from it.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/json.hpp"
#include "common/result.hpp"
#include "common/semantic_version.hpp"
#include "shell/embedded_asset_table.hpp"
#include "shell/permission_check.hpp"

namespace tessaloom::shell {

// The window settings the shell applies; every other window setting keeps the shell's default.
struct WindowSettings {
  std::string label = "main";
  std::string url = "index.html";
  std::string title;
  double width = 800;
  double height = 600;
  std::optional<double> min_width, min_height, max_width, max_height, x, y;
  bool resizable = true;
  bool maximizable = true;
  bool minimizable = true;
  bool closable = true;
  bool decorations = true;
  bool visible = true;
  bool focus = true;
  bool center = false;
  bool fullscreen = false;
  bool maximized = false;
  bool always_on_top = false;
  bool always_on_bottom = false;
  bool skip_taskbar = false;
  bool drag_drop_enabled = true;
  bool zoom_hotkeys_enabled = false;
  bool javascript_disabled = false;
  bool incognito = false;
  std::optional<bool> devtools;
};

// Path patterns ("$DOCUMENT/Tessaloom/Uploads/**") of the files the local-file protocol serves.
struct AssetScope {
  std::vector<std::string> patterns;
};

struct SecuritySettings {
  std::optional<std::string> content_security_policy;
  AssetScope asset_scope;
  bool asset_protocol_enabled = false;  // stored off; the protocol is served within the scope
};

struct BuildSettings {
  std::string dev_url;        // development server (build time only)
  std::string frontend_dist;  // the page's build output that the asset table embeds
};

using PluginSettings = std::map<std::string, Json>;

struct ShellConfig {
  std::optional<std::string> product_name;
  std::optional<std::string> version;
  std::string identifier;
  std::vector<WindowSettings> windows;
  SecuritySettings security;
  BuildSettings build;
  std::vector<std::string> bundle_icons;
  PluginSettings plugins;
};

struct PackageIdentity {
  std::string name;
  SemanticVersion version;
  std::string_view authors;
  std::string_view description;
  std::string_view executable;
};

// 32 by 32 pixels, 8-bit RGBA row after row; refers to compiled-in data.
struct WindowIcon {
  const std::array<std::uint8_t, 32 * 32 * 4>* rgba = nullptr;
  int width = 32;
  int height = 32;
};

struct AppContext {
  ShellConfig config;
  PackageIdentity identity;
  WindowIcon default_window_icon;
  std::shared_ptr<const CommandAuthority> authority;
  std::unique_ptr<const EmbeddedAssetTable> assets;
};

// Builds the context from constants; takes the asset table by value and keeps it boxed.
// Fails only when one of its constants does not parse.
Result<AppContext> build_generated_context(EmbeddedAssetTable assets);

}  // namespace tessaloom::shell
