#pragma once
// One client connection of the media server: reads requests in order, answers each one
// completely, and ends on close, error, timeout or a request it will not answer again.

#include <cstdint>

#include "media_server/media_server.hpp"

namespace tessaloom {

// fd is a connected, non-blocking socket; the caller closes it afterwards.
void serve_media_connection(int fd, const MediaServerOptions& options, std::uint16_t port);

}  // namespace tessaloom
