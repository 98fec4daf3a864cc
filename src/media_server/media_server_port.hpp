#pragma once
// MEDIA_SERVER_PORT: the process-wide, set-once cell holding the media server's port.
// Start-up completes it before the shell exists; readers never wait.

#include <cstdint>
#include <optional>

namespace tessaloom {

// The port, or nullopt while the cell is still incomplete (start-up never lets a reader see that).
std::optional<std::uint16_t> media_server_port();

// Completes the cell; a second call leaves the first value in place and returns false.
bool complete_media_server_port(std::uint16_t port);

}  // namespace tessaloom
