#include "shell/plugins/opener/opener_plugin.hpp"

#include "shell/permissions/url_scope.hpp"

namespace tessaloom::shell {

Plugin make_opener_plugin(UriLauncher launcher) {
  Plugin plugin{"opener", {}, {}};
  plugin.commands["open_url"] = [launcher](PluginCall call) {
    const auto url = call.args.find("url");
    if (url == call.args.end() || !url->is_string())
      return call.respond.reject("invalid args `url` for command `open_url`: expected a text");
    const std::string& text = url->get_ref<const std::string&>();
    // The scope admits URLs for the default handler only; naming a program is refused.
    if (const auto with = call.args.find("with"); with != call.args.end() && !with->is_null())
      return call.respond.reject("Not allowed to open url " + text + " with a chosen program");
    if (!url_scope_allows(Scope{call.scopes.allow, call.scopes.deny}, text))
      return call.respond.reject("Not allowed to open url " + text);
    if (auto launched = launcher(text); !launched) return call.respond.reject(launched.error());
    call.respond.resolve(nullptr);
  };
  return plugin;
}

}  // namespace tessaloom::shell
