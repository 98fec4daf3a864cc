/*
 * Wraps glibc's malloc_trim, asking for no spare space to be kept.
 */
#include "common/platform/memory.hpp"

#include <malloc.h>

namespace tessaloom::platform {

void return_free_memory_to_system() { malloc_trim(0); }

}  // namespace tessaloom::platform
