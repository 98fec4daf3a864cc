#pragma once
// One client connection of the media server: reads requests in order, answers each one
// completely, and ends on close, error, timeout or a request it will not answer again.

#include <cstdint>
#include <functional>

#include "media_server/media_server.hpp"

namespace tessaloom {

// Told true while the connection waits for (the rest of) a request, false while it answers.
using WaitingForRequest = std::function<void(bool waiting)>;

// fd is a connected, non-blocking socket; the caller closes it afterwards. Every answer carries
// "X-Content-Type-Options: nosniff" and a sandboxing Content-Security-Policy, so a served file
// opened as a document can neither be sniffed into a script nor run one.
void serve_media_connection(int fd, const MediaServerOptions& options, std::uint16_t port,
                            const WaitingForRequest& waiting = {});

}  // namespace tessaloom
