#pragma once
// The running program's version text. It is defined alone in app_version.cpp, so that a test
// build can link its own definition in place of the library's.

#include <string_view>

namespace tessaloom {

std::string_view app_version();

}  // namespace tessaloom
