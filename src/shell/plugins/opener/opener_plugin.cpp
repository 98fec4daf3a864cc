/*
 * Registers one command, open_url, whose checks run in order: a url argument must be readable, no
 * program may be named, and the scope must admit the URL. Only then is the launcher called, and
 * each path answers the page once.
 */
#include "shell/plugins/opener/opener_plugin.hpp"

#include "shell/permissions/url_scope.hpp"
#include "shell/plugin_args.hpp"

namespace tessaloom::shell {

Plugin make_opener_plugin(UriLauncher launcher) {
  Plugin plugin{"opener", {}, {}};
  plugin.commands["open_url"] = [launcher](PluginCall call) {
    const PluginArgs args(call);
    auto url = args.text("url");
    if (!url) return call.respond.reject(url.error());
    const std::string& text = *url;
    // The scope admits URLs for the default handler only; naming a program is refused.
    if (args.find("with") != nullptr)
      return call.respond.reject("Not allowed to open url " + text + " with a chosen program");
    if (!url_scope_allows(Scope{call.scopes.allow, call.scopes.deny}, text))
      return call.respond.reject("Not allowed to open url " + text);
    // A failed launch reaches the page as the launcher's own error text.
    if (auto launched = launcher(text); !launched) return call.respond.reject(launched.error());
    call.respond.resolve(nullptr);
  };
  return plugin;
}

}  // namespace tessaloom::shell
