#include "media_server/media_server_port.hpp"

#include <atomic>

namespace tessaloom {
namespace {
// 0 means incomplete: the server never listens on port 0.
std::atomic<std::uint32_t> g_port{0};
}  // namespace

std::optional<std::uint16_t> media_server_port() {
  auto port = g_port.load(std::memory_order_acquire);
  if (port == 0) return std::nullopt;
  return static_cast<std::uint16_t>(port);
}

bool complete_media_server_port(std::uint16_t port) {
  std::uint32_t expected = 0;
  return g_port.compare_exchange_strong(expected, port, std::memory_order_acq_rel);
}

}  // namespace tessaloom
