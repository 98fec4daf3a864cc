#pragma once
// A temporary Documents folder with a media server serving it, and a raw-socket client that
// reads answers with a deadline so a server fault fails a test instead of hanging it.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "media_server/media_server.hpp"
#include "media_server/unique_fd.hpp"

namespace tessaloom::testing {

struct HttpAnswer {
  unsigned status = 0;
  std::vector<std::pair<std::string, std::string>> headers;  // as sent, in order
  std::string body;

  std::optional<std::string> header(std::string_view name) const;
  std::vector<std::string> header_names() const;
};

class TestClient {
 public:
  explicit TestClient(std::uint16_t port);

  bool send(std::string_view bytes);
  void shutdown_both();
  // The next answer on this connection; head says it carries no body. nullopt when the
  // connection ended or nothing complete arrived in time.
  std::optional<HttpAnswer> read_answer(bool head = false,
                                        std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Counts the bytes that arrive, about up to limit: waits for the first, then takes only what
  // is already there. For streams read in turns.
  std::size_t read_raw(std::size_t limit, std::chrono::milliseconds timeout);
  // Counts the bytes that arrive until the server closes (or the timeout passes).
  std::size_t read_until_closed(std::chrono::milliseconds timeout);
  // True when the server closes the connection within timeout.
  bool closed_within(std::chrono::milliseconds timeout);

 private:
  UniqueFd fd_;
  std::string pending_;  // bytes received but not yet parsed
};

// The target the page builds: every byte percent-encoded except letters, digits and -_.!~*'()
std::string page_target(const std::string& path);

std::string request(std::string_view method, std::string_view target, std::uint16_t port,
                    std::string_view extra_headers = {});

class MediaServerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Restarts the server with changed options (the root stays the temporary folder).
  void restart(MediaServerOptions options);
  MediaServerOptions default_options();

  std::filesystem::path write_file(const std::filesystem::path& relative, const std::string& content);
  HttpAnswer exchange(std::string_view method, std::string_view target,
                      std::string_view extra_headers = {});
  HttpAnswer get(const std::filesystem::path& path, std::string_view extra_headers = {}) {
    return exchange("GET", page_target(path.string()), extra_headers);
  }

  std::filesystem::path temp_;   // the fake home
  std::filesystem::path root_;   // temp_/Documents/Tessaloom
  std::atomic<bool> documents_available_{true};
  std::vector<std::filesystem::path> output_folders_;  // served beside the root
  std::unique_ptr<MediaServer> server_;
  std::uint16_t port() const { return server_->port(); }
};

std::string patterned_bytes(std::size_t size);

}  // namespace tessaloom::testing
