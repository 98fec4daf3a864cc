#pragma once
// The one wording of a call whose argument cannot be read, for the back end's commands and the
// shell's plug-ins alike: "invalid args `<key>` for command `<command>`: <reason>".

#include <string>
#include <string_view>

namespace tessaloom {

std::string invalid_args_text(std::string_view command, std::string_view key, std::string_view reason);

}  // namespace tessaloom
