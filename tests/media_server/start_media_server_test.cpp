// Starting the process's media server: the start-up line, the port cell, the real Documents
// folder, and a listener that cannot be bound.

#include "media_server/start_media_server.hpp"

#include <cstdlib>

#include "media_server/media_server_port.hpp"
#include "media_test_support.hpp"

namespace tessaloom::testing {
namespace {

class StartMediaServerTest : public MediaServerTest {};

TEST_F(StartMediaServerTest, ListensOnLoopbackServesTheDocumentsFolderAndPublishesItsPort) {
  ::setenv("HOME", temp_.c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (temp_ / "config").c_str(), 1);
  // HOME points to the temporary folder before the server starts, so the Documents folder it finds
  // there is the fixture's own.
  std::string content = patterned_bytes(300);
  auto path = write_file("Outputs/2026-01-01/voice.mp3", content);

  ::testing::internal::CaptureStderr();
  auto started = start_media_server();
  // The capture ends before the first assertion, so a failing start does not leave stderr
  // redirected.
  std::string printed = ::testing::internal::GetCapturedStderr();
  ASSERT_TRUE(started.ok()) << started.error();
  std::uint16_t port = *started;

  EXPECT_EQ(printed, "[media-server] listening on http://127.0.0.1:" + std::to_string(port) + "\n");
  EXPECT_EQ(media_server_port(), port);
  // A second call returns the port of the server that is already running.
  auto again = start_media_server();
  ASSERT_TRUE(again.ok());
  EXPECT_EQ(*again, port);

  TestClient client(port);
  ASSERT_TRUE(client.send(request("GET", page_target(path.string()), port, "Range: bytes=-100\r\n")));
  auto answer = client.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->status, 206u);
  // The last 100 of 300 bytes start at 200.
  EXPECT_EQ(answer->body, content.substr(200));
}

TEST_F(StartMediaServerTest, ATakenPortIsAStartFailureWithItsCause) {
  MediaServerOptions options = default_options();
  // The fixture's own server still holds this port, so the second bind must fail. The message
  // joins a fixed beginning with the system's text for the cause.
  options.port = port();
  auto second = MediaServer::start(options);
  ASSERT_FALSE(second.ok());
  EXPECT_EQ(second.error(), "Failed to start media file server: Address already in use");
}

}  // namespace
}  // namespace tessaloom::testing
