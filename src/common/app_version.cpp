// Nothing else may live in this file: a test executable that defines app_version() itself must
// not need anything from it (otherwise the linker pulls it in and the definitions clash).
#include "common/app_version.hpp"

namespace tessaloom {

std::string_view app_version() { return TESSALOOM_VERSION; }

}  // namespace tessaloom
