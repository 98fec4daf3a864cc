#pragma once
// The page's origin: the app scheme's one host. Local servers that the page reads from name it
// as the one origin allowed to read their answers.

#include <string_view>

namespace tessaloom {

inline constexpr std::string_view kAppOrigin = "tessaloom://localhost";

}  // namespace tessaloom
