#pragma once
// The scripts the shell injects at document start into the app origin's top frame: the IPC
// bridge the page talks through, and the page-side parts of the dialog and opener plug-ins.

#include <string>
#include <string_view>

#include "common/json.hpp"
#include "common/settings.hpp"

namespace tessaloom::shell {

// Defines the frozen window.__TESSALOOM_IPC__ {invoke, channel, settings}. It posts
// {key, cmd, args (JSON text)} to the message handler "ipc" and reads the reply envelope.
std::string ipc_bridge_script(std::string_view launch_key, const Json& settings);

// The global through which the shell delivers a channel message: NAME(id, "<json>").
inline constexpr std::string_view kChannelDeliveryFunction = "__TESSALOOM_IPC_DELIVER__";

// window.alert and window.confirm become the dialog plug-in's message and confirm calls.
std::string_view dialog_page_script();

// Clicks that would open a web, mail or phone link in a new window go to the opener instead.
std::string_view opener_link_script();

// For start-up measurements only (TESSALOOM_STARTUP_PROBE): posts to the handler
// "startupProbe" once the page has rendered into #root and two frames have been drawn.
std::string_view startup_probe_script();

// The settings object handed to the page.
Json page_settings(const Settings& settings);

}  // namespace tessaloom::shell
