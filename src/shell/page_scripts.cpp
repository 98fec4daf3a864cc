/*
 * Supplies the JavaScript that runs inside the page and the settings it may read. The bridge
 * script has two markers that are filled in for each launch key; the other scripts are constant.
 * The dialog and opener scripts call through the object that the bridge script defines and do
 * nothing without it, so the bridge script must run first. The startup probe needs no bridge and
 * reports through its own message handler.
 */
#include "shell/page_scripts.hpp"

namespace tessaloom::shell {
namespace {

constexpr std::string_view kIpcScript = R"js((() => {
  "use strict";
  if (window.top !== window || location.protocol !== "tessaloom:" || location.host !== "localhost") return;
  const handler = window.webkit.messageHandlers.ipc;
  const post = handler.postMessage.bind(handler);
  const key = __KEY__;
  const settings = Object.freeze(__SETTINGS__);
  const text = (failure) =>
    typeof failure === "string" ? failure : String((failure && failure.message) || failure);
  const bytes = (base64) => {
    const binary = atob(base64);
    const out = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
    return out;
  };
  const open = (envelope) => {
    if (typeof envelope !== "string" || envelope.length === 0) throw "Invalid reply from the shell";
    const body = envelope.slice(1);
    switch (envelope[0]) {
      case "o": return JSON.parse(body);
      case "b": return bytes(body);
      default: throw body;
    }
  };
  const invoke = (cmd, args) => {
    let body;
    try {
      body = JSON.stringify(args === undefined ? {} : args);
    } catch (failure) {
      return Promise.reject(text(failure));
    }
    return post({ key, cmd: String(cmd), args: body === undefined ? "{}" : body }).then(
      open, (failure) => Promise.reject(text(failure)));
  };
  const channels = new Map();
  let nextChannel = 1;
  const channel = (onMessage) => {
    const id = nextChannel++;
    channels.set(id, onMessage);
    return Object.freeze({ toJSON: () => ({ __tessaloomChannel: id }) });
  };
  const deliver = (id, json) => {
    const onMessage = channels.get(id);
    if (onMessage) onMessage(JSON.parse(json));
  };
  const constant = (value) => ({ value, writable: false, configurable: false, enumerable: false });
  Object.defineProperty(window, "__TESSALOOM_IPC__", constant(Object.freeze({ invoke, channel, settings })));
  Object.defineProperty(window, "__TESSALOOM_IPC_DELIVER__", constant(deliver));
})();
)js";

// alert returns at once, and confirm returns a promise, so its answer has to be awaited. Counting
// the arguments keeps alert() empty while alert(undefined) shows "undefined".
constexpr std::string_view kDialogScript = R"js((() => {
  "use strict";
  const ipc = window.__TESSALOOM_IPC__;
  if (!ipc) return;
  const text = (args) => (args.length === 0 ? "" : String(args[0]));
  window.alert = function alert() {
    ipc.invoke("plugin:dialog|message", { message: text(arguments) });
  };
  window.confirm = function confirm() {
    return ipc.invoke("plugin:dialog|confirm", { message: text(arguments) });
  };
})();
)js";

// Takes over left clicks on links that ask for a new window, by target _blank, Ctrl or Shift. It
// listens in the capture phase, ahead of handlers on the page's elements, and composedPath finds
// the link when a child of it was clicked. A relative link on the app's page resolves to
// tessaloom:, which is not listed, and keeps its normal behaviour.
constexpr std::string_view kOpenerScript = R"js((() => {
  "use strict";
  const ipc = window.__TESSALOOM_IPC__;
  if (!ipc) return;
  const external = ["http:", "https:", "mailto:", "tel:"];
  document.addEventListener("click", (event) => {
    if (event.defaultPrevented || event.button !== 0 || event.metaKey || event.altKey) return;
    const link = event.composedPath().find((node) => node instanceof HTMLAnchorElement && node.href);
    if (!link) return;
    if (link.target !== "_blank" && !event.ctrlKey && !event.shiftKey) return;
    let url;
    try {
      url = new URL(link.href);
    } catch {
      return;
    }
    if (!external.includes(url.protocol)) return;
    event.preventDefault();
    ipc.invoke("plugin:opener|open_url", { url: url.href });
  }, true);
})();
)js";

// Has to run before DOMContentLoaded, or it reports nothing. It watches the whole document because
// the root element may be added later, and disconnects before reporting so that later changes post
// no second message. The nested animation frames delay the message until a frame after the one
// that follows the content.
constexpr std::string_view kStartupProbeScript = R"js((() => {
  const rendered = () => {
    const root = document.getElementById("root");
    return root !== null && root.childElementCount > 0;
  };
  const report = () => requestAnimationFrame(() => requestAnimationFrame(() =>
    window.webkit.messageHandlers.startupProbe.postMessage("rendered")));
  document.addEventListener("DOMContentLoaded", () => {
    if (rendered()) return report();
    new MutationObserver((_, observer) => {
      if (!rendered()) return;
      observer.disconnect();
      report();
    }).observe(document.documentElement, { childList: true, subtree: true });
  });
})();
)js";

// The marker must be in the text: otherwise find gives npos and replace throws std::out_of_range.
void replace_once(std::string& text, std::string_view marker, std::string_view value) {
  text.replace(text.find(marker), marker.size(), value);
}

}  // namespace

std::string ipc_bridge_script(std::string_view launch_key, const Json& settings) {
  std::string script(kIpcScript);
  // Quoted as JSON, the key is a complete JavaScript string literal, so the template has no quotes
  // around the marker.
  replace_once(script, "__KEY__", json_quote(launch_key));
  replace_once(script, "__SETTINGS__", write_json(settings));
  return script;
}

// These views point at constants with static storage, so they stay valid for the whole run.
std::string_view dialog_page_script() { return kDialogScript; }
std::string_view opener_link_script() { return kOpenerScript; }
std::string_view startup_probe_script() { return kStartupProbeScript; }

Json page_settings(const Settings& settings) {
  Json page = Json::object();
  page["replicateApiBase"] = settings.replicate_api_base;
  // When unset, the member is left out rather than null, so the page reads undefined.
  if (settings.fal_origin) page["falOrigin"] = *settings.fal_origin;
  page["updateEndpoint"] = settings.update_endpoint;
  page["updatePublicKey"] = settings.update_public_key;
  page["websiteBase"] = settings.website_base;
  return page;
}

}  // namespace tessaloom::shell
