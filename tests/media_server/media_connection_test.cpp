// How connections are handled: keep-alive, pipelining, the Host check, limits, and players
// that stream at the same time or stop reading.

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "media_test_support.hpp"

namespace tessaloom::testing {
namespace {

using namespace std::chrono_literals;

class MediaConnectionTest : public MediaServerTest {};

TEST_F(MediaConnectionTest, PipelinedRequestsAreAnsweredInOrder) {
  std::string content = patterned_bytes(3000);
  auto clip = page_target(write_file("Outputs/clip.mp4", content).string());
  auto missing = page_target((root_ / "missing.mp4").string());

  TestClient client(port());
  ASSERT_TRUE(client.send(request("GET", clip, port(), "Range: bytes=0-99\r\n") +
                          request("GET", missing, port()) +
                          request("HEAD", clip, port()) +
                          request("GET", clip, port(), "Range: bytes=-10\r\n") +
                          request("GET", clip, port())));
  auto first = client.read_answer();
  auto second = client.read_answer();
  auto third = client.read_answer(true);
  auto fourth = client.read_answer();
  auto fifth = client.read_answer();
  ASSERT_TRUE(first && second && third && fourth && fifth);
  EXPECT_EQ(first->body, content.substr(0, 100));
  EXPECT_EQ(second->body, "Not found");
  EXPECT_EQ(third->status, 200u);
  EXPECT_EQ(fourth->body, content.substr(2990));
  EXPECT_EQ(fifth->body, content);
}

TEST_F(MediaConnectionTest, ConnectionHandling) {
  auto clip = page_target(write_file("Outputs/a.mp4", "abc").string());
  {
    // HTTP/1.1 keeps the connection for the next request.
    TestClient client(port());
    for (int i = 0; i < 3; ++i) {
      ASSERT_TRUE(client.send(request("GET", clip, port())));
      auto answer = client.read_answer();
      ASSERT_TRUE(answer);
      EXPECT_EQ(answer->body, "abc");
    }
  }
  {
    TestClient client(port());
    ASSERT_TRUE(client.send(request("GET", clip, port(), "Connection: close\r\n")));
    auto answer = client.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->header("Connection"), "close");
    EXPECT_TRUE(client.closed_within(5s));
  }
  {
    TestClient client(port());
    ASSERT_TRUE(client.send("GET " + clip + " HTTP/1.0\r\nHost: 127.0.0.1:" + std::to_string(port()) + "\r\n\r\n"));
    auto answer = client.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->body, "abc");
    EXPECT_TRUE(client.closed_within(5s));
  }
}

TEST_F(MediaConnectionTest, OnlyTheLoopbackHostIsAnswered) {
  auto clip = page_target(write_file("Outputs/a.mp4", "abc").string());
  std::string p = std::to_string(port());
  const std::vector<std::pair<std::string, unsigned>> cases = {
      {"Host: 127.0.0.1:" + p + "\r\n", 200},
      {"Host: localhost:" + p + "\r\n", 200},
      {"Host: LocalHost:" + p + "\r\n", 200},
      {"Host: evil.example:" + p + "\r\n", 421},
      {"Host: 127.0.0.1\r\n", 421},
      {"Host: 127.0.0.1:1" + p + "\r\n", 421},
      {"Host: 127.0.0.1:" + p + "\r\nHost: evil.example:" + p + "\r\n", 421},
      {"", 421},
  };
  for (const auto& [host, status] : cases) {
    SCOPED_TRACE(host);
    TestClient client(port());
    ASSERT_TRUE(client.send("GET " + clip + " HTTP/1.1\r\n" + host + "\r\n"));
    auto answer = client.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, status);
    EXPECT_EQ(answer->header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(answer->header("Content-Security-Policy"), "default-src 'none'; sandbox");
    if (status != 200) {
      EXPECT_EQ(answer->body, "Misdirected request");
      EXPECT_FALSE(answer->header("Access-Control-Allow-Origin"));
      EXPECT_TRUE(client.closed_within(5s));
    }
  }
}

TEST_F(MediaConnectionTest, OversizedOrMalformedRequestsAreRefused) {
  {
    TestClient client(port());
    ASSERT_TRUE(client.send(request("GET", "/x", port(), "X-Fill: " + std::string(20000, 'a') + "\r\n")));
    auto answer = client.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 431u);
    EXPECT_EQ(answer->header("X-Content-Type-Options"), "nosniff");
    EXPECT_TRUE(client.closed_within(5s));
  }
  {
    TestClient client(port());
    ASSERT_TRUE(client.send(request("POST", "/x", port(), "Content-Length: 1000000\r\n")));
    auto answer = client.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 413u);
  }
  {
    TestClient client(port());
    ASSERT_TRUE(client.send("GARBAGE\r\n\r\n"));
    auto answer = client.read_answer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 400u);
  }
}

// Large enough that neither answer fits in the socket buffers: a server that answers one
// connection at a time would never let the second stream start while the first is unread.
constexpr std::size_t kLargeFile = 48 << 20;

TEST_F(MediaConnectionTest, TwoLargeStreamsPlayAtTheSameTime) {
  auto first = page_target(write_file("Outputs/first.mp4", patterned_bytes(kLargeFile)).string());
  auto second = page_target(write_file("Outputs/second.mp4", std::string(kLargeFile, 'b')).string());

  TestClient a(port()), b(port());
  ASSERT_TRUE(a.send(request("GET", first, port())));
  ASSERT_TRUE(b.send(request("GET", second, port())));
  std::size_t got_a = 0, got_b = 0;
  // Read in turns; each turn must make progress on both. Each answer is its headers and the
  // whole body, so more than kLargeFile bytes: reading stops only once both have passed that
  // (a turn's reads may end exactly at kLargeFile with the last header-sized part still due).
  while (got_a <= kLargeFile || got_b <= kLargeFile) {
    if (got_a <= kLargeFile) {
      std::size_t n = a.read_raw(1 << 20, 30s);
      ASSERT_GT(n, 0u) << "first stream stalled at " << got_a;
      got_a += n;
    }
    if (got_b <= kLargeFile) {
      std::size_t n = b.read_raw(1 << 20, 30s);
      ASSERT_GT(n, 0u) << "second stream stalled at " << got_b;
      got_b += n;
    }
  }
}

TEST_F(MediaConnectionTest, AStalledPlayerHoldsNobodyUpAndIsDroppedAfterTheSendTimeout) {
  MediaServerOptions options = default_options();
  options.send_timeout = 500ms;
  restart(options);
  auto large = page_target(write_file("Outputs/large.mp4", std::string(kLargeFile, 'x')).string());
  auto small = page_target(write_file("Outputs/small.mp3", "small").string());

  TestClient paused(port());
  ASSERT_TRUE(paused.send(request("GET", large, port())));
  // The paused player reads nothing; another one is still answered at once.
  for (int i = 0; i < 3; ++i) {
    HttpAnswer answer = exchange("GET", small);
    EXPECT_EQ(answer.body, "small");
  }
  // Once it has taken nothing for the send timeout, its answer is abandoned.
  std::this_thread::sleep_for(1500ms);
  std::size_t received = paused.read_until_closed(10s);
  EXPECT_LT(received, kLargeFile);
}

TEST_F(MediaConnectionTest, APlayerLeavingMidStreamEndsOnlyItsOwnAnswer) {
  auto large = page_target(write_file("Outputs/large.mp4", std::string(kLargeFile, 'x')).string());
  for (int i = 0; i < 3; ++i) {
    TestClient leaving(port());
    ASSERT_TRUE(leaving.send(request("GET", large, port())));
    ASSERT_GT(leaving.read_raw(1 << 20, 5s), 0u);
  }  // closed with most of the body unsent
  for (int i = 0; i < 20; ++i) {
    TestClient gone(port());
    ASSERT_TRUE(gone.send(request("GET", large, port())));
    gone.shutdown_both();  // gone before the answer starts
  }
  std::this_thread::sleep_for(200ms);
  HttpAnswer answer = exchange("GET", large, "Range: bytes=0-9\r\n");
  EXPECT_EQ(answer.body, "xxxxxxxxxx");
}

TEST_F(MediaConnectionTest, IdleOrSlowRequestsLoseTheirConnectionAndFreeTheirSlot) {
  MediaServerOptions options = default_options();
  options.request_timeout = 300ms;
  options.max_connections = 1;
  restart(options);
  auto small = page_target(write_file("Outputs/small.mp3", "small").string());

  // A client that trickles its header holds the only slot, but only until the timeout;
  // meanwhile others are told to come back.
  TestClient slow(port());
  ASSERT_TRUE(slow.send("GET / HTTP/1.1\r\n"));
  TestClient refused(port());
  ASSERT_TRUE(refused.send(request("GET", small, port())));
  auto refusal = refused.read_answer();
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->status, 503u);
  EXPECT_TRUE(slow.closed_within(5s));

  TestClient next(port());
  ASSERT_TRUE(next.send(request("GET", small, port())));
  auto answer = next.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "small");
  // Idle keep-alive connections are closed the same way.
  EXPECT_TRUE(next.closed_within(5s));
}

TEST_F(MediaConnectionTest, AnIdleConnectionIsClosedSoonerThanASlowRequest) {
  MediaServerOptions options = default_options();
  options.idle_timeout = 300ms;
  options.request_timeout = 30s;
  restart(options);
  auto small = page_target(write_file("Outputs/small.mp3", "small").string());

  TestClient kept(port());
  ASSERT_TRUE(kept.send(request("GET", small, port())));
  ASSERT_TRUE(kept.read_answer());
  EXPECT_TRUE(kept.closed_within(5s)) << "idle after its answer";

  // A request that has begun may take up to the request timeout.
  TestClient slow(port());
  const std::string whole = request("GET", small, port());
  ASSERT_TRUE(slow.send(whole.substr(0, 10)));
  std::this_thread::sleep_for(800ms);
  ASSERT_TRUE(slow.send(whole.substr(10)));
  auto answer = slow.read_answer();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->body, "small");
}

TEST_F(MediaConnectionTest, AtTheCapANewConnectionTakesTheLongestWaitingOnesPlace) {
  MediaServerOptions options = default_options();
  options.max_connections = 4;
  options.idle_timeout = 60s;
  options.request_timeout = 60s;
  restart(options);
  auto small = page_target(write_file("Outputs/small.mp3", "small").string());
  auto large = page_target(write_file("Outputs/large.mp4", std::string(kLargeFile, 'x')).string());

  // One connection streams (busy, never closed to make room); three hold their slots idly
  // after a kept-alive answer.
  TestClient streaming(port());
  ASSERT_TRUE(streaming.send(request("GET", large, port())));
  ASSERT_GT(streaming.read_raw(1 << 16, 10s), 0u);
  std::vector<std::unique_ptr<TestClient>> held;
  for (int i = 0; i < 3; ++i) {
    held.push_back(std::make_unique<TestClient>(port()));
    ASSERT_TRUE(held[i]->send(request("GET", small, port())));
    ASSERT_TRUE(held[i]->read_answer());
    std::this_thread::sleep_for(200ms);  // keeps the order of waiting clear on a loaded machine
  }

  // Each newcomer stays open, so every round finds the server at its cap.
  std::vector<std::unique_ptr<TestClient>> newcomers;
  for (int round = 0; round < 3; ++round) {
    auto& newcomer = *newcomers.emplace_back(std::make_unique<TestClient>(port()));
    ASSERT_TRUE(newcomer.send(request("GET", small, port())));
    auto answer = newcomer.read_answer(false, 10s);
    ASSERT_TRUE(answer) << "round " << round << " waited for a slot";
    EXPECT_EQ(answer->body, "small");
    EXPECT_TRUE(held[round]->closed_within(10s)) << "the longest idle gives way, round " << round;
    std::this_thread::sleep_for(200ms);
  }
  EXPECT_GT(streaming.read_raw(1 << 16, 10s), 0u) << "the busy stream was left alone";

  // Every slot now streams a large answer that nobody reads: none gives way, and the next
  // connection is told to come back.
  for (auto& newcomer : newcomers) ASSERT_TRUE(newcomer->send(request("GET", large, port())));
  std::this_thread::sleep_for(200ms);
  TestClient over(port());
  ASSERT_TRUE(over.send(request("GET", small, port())));
  auto refused = over.read_answer(false, 10s);
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->status, 503u);
  EXPECT_EQ(refused->header("Retry-After"), "1");
  EXPECT_TRUE(over.closed_within(5s));
}

// Many clients at once against a small cap: each request is answered, with the file or with a
// 503, and no connection is closed with its request unanswered.
TEST_F(MediaConnectionTest, EveryRequestIsAnsweredWhenManyArriveAtOnce) {
  MediaServerOptions options = default_options();
  options.max_connections = 4;
  restart(options);
  auto small = page_target(write_file("Outputs/small.mp3", "small").string());

  constexpr int kClients = 300;
  std::vector<std::unique_ptr<TestClient>> clients;
  for (int i = 0; i < kClients; ++i) {
    clients.push_back(std::make_unique<TestClient>(port()));
    ASSERT_TRUE(clients.back()->send(request("GET", small, port())));
  }
  int served = 0;
  for (int i = 0; i < kClients; ++i) {
    auto answer = clients[i]->read_answer(false, 10s);
    ASSERT_TRUE(answer) << "client " << i << " got no answer";
    ASSERT_TRUE(answer->status == 200u || answer->status == 503u) << answer->status;
    if (answer->status == 200u) ++served;
  }
  EXPECT_GE(served, 4);
}

}  // namespace
}  // namespace tessaloom::testing
