#pragma once

namespace tessaloom {

// The process's start-up: media server, configuration, shell, window, event loop.
// Returns the exit code (101 for every start-up failure).
int run(int argc, char** argv);

}  // namespace tessaloom
