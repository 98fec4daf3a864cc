// The web view plug-in: the page's zoom. The interface scale is applied as the web view's own
// zoom, so that every length the page reads (pointer positions, element boxes, the window's
// size) is in one and the same unit at every scale.
#include "shell/core_plugins.hpp"
#include "shell/plugin_args.hpp"

namespace tessaloom::shell {
namespace {

// Far beyond any interface scale offered, short of sizes at which nothing can be used.
constexpr double kMinZoom = 0.2;
constexpr double kMaxZoom = 10;

}  // namespace

Plugin make_webview_plugin() {
  Plugin plugin{"webview", {}, {}};
  plugin.commands["set_webview_zoom"] = [](PluginCall call) {
    const PluginArgs args(call);
    const Json* value = args.find("value");
    if (value == nullptr || !value->is_number()) return call.respond.reject(args.invalid("value", "expected a number").message);
    const double factor = value->get<double>();
    // NaN fails both comparisons.
    if (!(factor >= kMinZoom && factor <= kMaxZoom))
      return call.respond.reject(args.invalid("value", "expected a zoom factor from 0.2 to 10").message);
    call.host->set_page_zoom(factor);
    call.respond.resolve(nullptr);
  };
  return plugin;
}

}  // namespace tessaloom::shell
