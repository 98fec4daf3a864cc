#pragma once
// Generation ids: UUID version 4 from the system's random source, 36 lower-case characters.

#include <string>

namespace tessaloom {

std::string new_generation_id();

}  // namespace tessaloom
