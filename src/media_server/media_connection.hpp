#pragma once
// One client connection of the media server: reads requests in order, answers each one
// completely, and ends on close, error, timeout or a request it will not answer again.

#include <chrono>
#include <cstdint>
#include <functional>

#include "media_server/media_server.hpp"

namespace tessaloom {

// Told true while the connection waits, idle, for the first byte of its next request (when it
// may be closed to make room), and false once that byte has come.
using WaitingForRequest = std::function<void(bool waiting)>;

// How long a refused connection may take to send its request before it is answered anyway.
inline constexpr std::chrono::milliseconds kRefusalWait{2000};

// fd is a connected, non-blocking socket; the caller closes it afterwards. Every answer carries
// "X-Content-Type-Options: nosniff" and a sandboxing Content-Security-Policy, so a served file
// opened as a document can neither be sniffed into a script nor run one.
void serve_media_connection(int fd, const MediaServerOptions& options, std::uint16_t port,
                            const WaitingForRequest& waiting = {});

// Answers a connection over the server's cap: reads its request and answers 503, so no client
// is closed without an answer. The caller closes fd afterwards.
void refuse_media_connection(int fd, const MediaServerOptions& options);

}  // namespace tessaloom
