/*
 * Prints one line to standard error and returns 101, whatever the arguments.
 */
#include "lib/run.hpp"

#include <cstdio>

namespace tessaloom {

int run(int, char**) {
  std::fputs("tessaloom: the desktop shell is not built yet\n", stderr);
  return 101;
}

}  // namespace tessaloom
