// Linked into tessaloom_next_version in place of the library's app_version(): the same program
// reporting a newer version, which the update end-to-end test serves as the update.
#include "common/app_version.hpp"

namespace tessaloom {

std::string_view app_version() { return "0.2.0"; }

}  // namespace tessaloom
