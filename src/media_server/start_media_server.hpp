#pragma once
// Starts the process's media server once, at start-up, and publishes its port.

#include <cstdint>

#include "common/result.hpp"

namespace tessaloom {

// Binds 127.0.0.1 on a port the system chooses, writes
// "[media-server] listening on http://127.0.0.1:<port>" to standard error, starts serving
// files below app_documents_dir for the life of the process and completes the port cell.
// On failure nothing listens, and the text begins with "Failed to start media file server";
// start-up prints it and ends with exit code 101. A second call answers the first port.
Result<std::uint16_t> start_media_server();

}  // namespace tessaloom
