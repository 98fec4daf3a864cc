/*
 * Runs the HTTP client against scripted servers on loopback addresses and checks both the result
 * and what the servers received. A script turns each RawRequest into a RawReply, and the server
 * keeps the requests for later checks. Tests call http_fetch, which collects the body up to a
 * bound, or http_stream, which hands the final head and then body pieces to callbacks. Trouble
 * before a final head gives a false result, while trouble after it gives a true result with
 * body_error set.
 */
#include "common/http_client.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "common/http_status.hpp"
#include "support/raw_http_server.hpp"

namespace tessaloom {
namespace {

using ::testing::HasSubstr;
using testing::RawHttpServer;
using testing::RawReply;
using testing::RawRequest;
using testing::http_response;

// 1 MiB is far above the replies in the tests that use it, so the bound plays no part in them.
constexpr std::size_t kBound = 1 << 20;

// The lambda holds its own copy of the bytes, since the server calls the script after this
// function's argument is gone.
RawHttpServer::Script always(std::string bytes) {
  return [bytes](const RawRequest&) { return RawReply{bytes}; };
}

// Repeats are not dropped, so an exact match on the list fails on an extra header as well as on a
// missing one.
std::vector<std::string> header_names(const RawRequest& request) {
  std::vector<std::string> names;
  for (const auto& [name, value] : request.headers) names.push_back(name);
  return names;
}

// The name lists are matched in full, so a header that the client adds on its own, such as
// User-Agent or Expect, fails the test.
TEST(HttpClient, SendsOnlyTheHeadersAskedForPlusHostAndAccept) {
  RawHttpServer server(always(http_response("200 OK", "{}")));
  HttpRequest get;
  get.url = server.origin() + "/v1/things";
  get.headers = {{"Authorization", "Bearer t"}};
  ASSERT_TRUE(http_fetch(get, kBound));

  HttpRequest post;
  post.method = "POST";
  post.url = server.origin() + "/v1/things";
  post.headers = {{"Authorization", "Bearer t"}, {"Content-Type", "application/json"}};
  // At 2 MiB the body is twice kBound, which limits the reply and not what is sent.
  post.body = std::string(2 << 20, 'x');  // big enough that a client would normally ask to continue
  ASSERT_TRUE(http_fetch(post, kBound));

  // No Content-Type is given here, and none may be filled in on the caller's behalf.
  HttpRequest bare_post;
  bare_post.method = "POST";
  bare_post.url = server.origin() + "/raw";
  bare_post.body = "a=b";
  ASSERT_TRUE(http_fetch(bare_post, kBound));

  const auto requests = server.requests();
  // This check has to be fatal, because the lines below index up to requests[2].
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_THAT(requests[0].head, ::testing::StartsWith("GET /v1/things HTTP/1.1\r\n"));
  EXPECT_THAT(header_names(requests[0]), ::testing::UnorderedElementsAre("Host", "Accept", "Authorization"));
  EXPECT_EQ(requests[0].header("Accept"), "*/*");
  EXPECT_EQ(requests[0].header("Authorization"), "Bearer t");

  EXPECT_THAT(requests[1].head, ::testing::StartsWith("POST /v1/things HTTP/1.1\r\n"));
  EXPECT_THAT(header_names(requests[1]),
              ::testing::UnorderedElementsAre("Host", "Accept", "Authorization", "Content-Type", "Content-Length"));
  EXPECT_EQ(requests[1].body, *post.body);

  EXPECT_THAT(header_names(requests[2]), ::testing::UnorderedElementsAre("Host", "Accept", "Content-Length"));
  EXPECT_EQ(requests[2].body, "a=b");
}

// A line break in a value could end its header line and start another, so such values must be
// refused before anything is sent. The error names the header so that the caller can find it.
TEST(HttpClient, HeaderValueWithAControlCharacterSendsNothing) {
  RawHttpServer server(always(http_response("200 OK", "{}")));
  // The explicit length 3 keeps the bytes from the NUL on, which a plain literal would lose.
  const std::vector<std::string> bad_values = {"a\nb", "a\r\nX-Injected: 1", std::string("a\0b", 3), "a\x7f", "\x01"};
  for (const auto& bad : bad_values) {
    HttpRequest request;
    request.url = server.origin() + "/";
    request.headers = {{"Authorization", "Bearer " + bad}};
    const auto result = http_fetch(request, kBound);
    ASSERT_FALSE(result);
    EXPECT_THAT(result.error(), HasSubstr("Authorization"));
    EXPECT_THAT(result.error(), ::testing::Not(HasSubstr(bad)));  // the value is a secret
  }
  // This has to come before the tab request below, which does reach the server.
  EXPECT_TRUE(server.requests().empty());

  // Tab is a control character too, but HTTP permits it within a header value.
  HttpRequest tab;
  tab.url = server.origin() + "/";
  tab.headers = {{"X-Tab", "a\tb"}};
  EXPECT_TRUE(http_fetch(tab, kBound));
}

// An error status is still an answer: the result is true and the body is kept. The "401" case has
// no reason phrase at all, and 599 is not an assigned code.
TEST(HttpClient, ReportsStatusAndBodyWhateverTheStatusLineSays) {
  const struct {
    std::string status_line;
    long status;
  } cases[] = {{"404 Model Missing", 404}, {"599 Whatever", 599}, {"204 No Content", 204}, {"401", 401}};
  for (const auto& c : cases) {
    // HTTP gives a 204 reply no body, so that case sends and expects an empty one.
    RawHttpServer server(always(http_response(c.status_line, c.status == 204 ? "" : "body")));
    HttpRequest request;
    request.url = server.origin() + "/x";
    const auto result = http_fetch(request, kBound);
    ASSERT_TRUE(result) << c.status_line;
    EXPECT_EQ(result->head.status, c.status);
    EXPECT_EQ(result->body, c.status == 204 ? "" : "body");
    EXPECT_FALSE(result->body_error);
  }
}

TEST(HttpClient, InterimHeadsAreNotTheAnswerAndGarbledHeadsFail) {
  // Both heads come in one reply, and the head callback may see just the 201.
  RawHttpServer hinted(always("HTTP/1.1 103 Early Hints\r\nLink: </a>\r\n\r\n" + http_response("201 Created", "ok")));
  HttpRequest request;
  request.url = hinted.origin() + "/x";
  std::vector<long> heads;
  const auto result = http_stream(
      request,
      [&](const HttpHead& head) {
        heads.push_back(head.status);
        return true;
      },
      [](std::string_view) { return true; });
  ASSERT_TRUE(result);
  EXPECT_THAT(heads, ::testing::ElementsAre(201));

  // Without an HTTP status line there is no head to report, so the fetch itself fails instead of
  // setting body_error.
  RawHttpServer garbled(always("HELLO THERE\r\n\r\n"));
  request.url = garbled.origin() + "/x";
  EXPECT_FALSE(http_fetch(request, kBound));
}

// The head promises 100 bytes and 7 arrive. As the head was complete, the caller still gets the
// status and the partial text, and body_error tells that the text is cut.
TEST(HttpClient, BodyCutOffAfterTheHeadIsABodyError) {
  RawHttpServer server(always("HTTP/1.1 500 Internal Server Error\r\nContent-Length: 100\r\n\r\npartial"));
  HttpRequest request;
  request.url = server.origin() + "/x";
  const auto result = http_fetch(request, kBound);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->head.status, 500);
  EXPECT_EQ(result->body, "partial");
  ASSERT_TRUE(result->body_error);
}

// The reply has 5000 bytes against a bound of 4096. The caller gets the head, no more than 4096
// bytes of body, and an error text that holds the bound.
TEST(HttpClient, BodyLargerThanTheBoundIsABodyError) {
  RawHttpServer server(always(http_response("200 OK", std::string(5000, 'a'))));
  HttpRequest request;
  request.url = server.origin() + "/x";
  const auto result = http_fetch(request, 4096);
  ASSERT_TRUE(result);
  ASSERT_TRUE(result->body_error);
  EXPECT_THAT(*result->body_error, HasSubstr("4096"));
  EXPECT_LE(result->body.size(), 4096u);
}

TEST(HttpClient, StallsAreAbandoned) {
  // One second keeps both waits short. The point reached decides the outcome: a stall before the
  // head fails the fetch, while a stall after 3 of 10 body bytes keeps those bytes and sets
  // body_error.
  HttpLimits quick;
  quick.low_speed_time = std::chrono::seconds(1);

  RawHttpServer silent([](const RawRequest&) { return RawReply{"", true}; });
  HttpRequest before_head;
  before_head.url = silent.origin() + "/x";
  before_head.limits = quick;
  EXPECT_FALSE(http_fetch(before_head, kBound));

  RawHttpServer mid_body(
      [](const RawRequest&) { return RawReply{"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nabc", true}; });
  HttpRequest during_body;
  during_body.url = mid_body.origin() + "/x";
  during_body.limits = quick;
  const auto result = http_fetch(during_body, kBound);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->body, "abc");
  EXPECT_TRUE(result->body_error);
}

TEST(HttpClient, SendingFailuresNameTheUrl) {
  // The temporary server is destroyed at the end of its statement, so its port number is kept
  // while the server that listened there is gone.
  int closed_port = 0;
  { closed_port = RawHttpServer(always("")).port(); }
  const std::string refused = "http://127.0.0.1:" + std::to_string(closed_port) + "/v1/x";
  // The cases are a refused connection, two schemes other than HTTP, and a port above 65535, the
  // highest there is. The error must hold the URL exactly as given.
  for (const std::string& url : {refused, std::string("ftp://127.0.0.1/x"), std::string("file:///etc/hostname"),
                                 std::string("http://127.0.0.1:99999/")}) {
    HttpRequest request;
    request.url = url;
    const auto result = http_fetch(request, kBound);
    ASSERT_FALSE(result) << url;
    EXPECT_THAT(result.error(), HasSubstr(url));
  }
}

TEST(HttpClient, OnlyHttpAndHttpsUrlsAreLookedUpOrSent) {
  RawHttpServer server(always(http_response("200 OK", "reached")));
  const std::string place = "127.0.0.1:" + std::to_string(server.port()) + "/x";
  // The first seven forms hold the live server's address, so a client that guessed a missing
  // scheme or mended the slashes would get through, and the request count below would show it.
  for (const std::string& url : {place, "//" + place, "http:" + place, "http:/" + place, "httpx://" + place,
                                 " http://" + place, "ws://" + place, std::string("localhost/x"), std::string("")}) {
    HttpRequest request;
    request.url = url;
    const auto result = http_fetch(request, kBound);
    ASSERT_FALSE(result) << url;
    EXPECT_THAT(result.error(), HasSubstr("only http and https URLs are allowed")) << url;
  }
  HttpRequest cut;
  // The length 3 keeps the NUL and the "/y" after it. Read as a C string, the URL would end at
  // "/x" and look valid, so it must be refused rather than sent shortened.
  cut.url = "http://" + place + std::string("\0/y", 3);
  EXPECT_THAT(http_fetch(cut, kBound).error(), HasSubstr("invalid URL: it holds a NUL"));
  // Checked here because the loop below does reach the server. That loop also shows that the case
  // of the scheme does not matter.
  EXPECT_TRUE(server.requests().empty());
  for (const std::string& url : {"http://" + place, "HTTP://" + place}) {
    HttpRequest request;
    request.url = url;
    const auto result = http_fetch(request, kBound);
    ASSERT_TRUE(result) << url << ": " << result.error();
    EXPECT_EQ(result->body, "reached");
  }
}

// Each hop answers a redirect to the next path; the last one answers 200.
RawHttpServer::Script redirect_chain(int hops) {
  // The path is the hop number: with hops at 10, "/3" answers 302 to "/4" and "/10" answers 200,
  // so a fetch of "/0" takes ten redirects.
  return [hops](const RawRequest& request) {
    // std::stoi throws on text that does not start with a number, so requests need a target such
    // as "/0".
    const int hop = std::stoi(request.target.substr(1));
    if (hop >= hops) return RawReply{http_response("200 OK", "done")};
    return RawReply{http_response("302 Found", "", "Location: /" + std::to_string(hop + 1) + "\r\n")};
  };
}

// With the limits left alone, ten redirects pass, and an eleventh fails the fetch instead of
// returning the last 302.
TEST(HttpClient, FollowsAtMostTheConfiguredRedirects) {
  RawHttpServer ten(redirect_chain(10));
  HttpRequest request;
  request.url = ten.origin() + "/0";
  const auto followed = http_fetch(request, kBound);
  ASSERT_TRUE(followed);
  EXPECT_EQ(followed->head.status, 200);
  // The head carries the address that gave the answer, not the one first asked for.
  EXPECT_EQ(followed->head.url, ten.origin() + "/10");
  EXPECT_EQ(followed->body, "done");

  RawHttpServer eleven(redirect_chain(11));
  request.url = eleven.origin() + "/0";
  EXPECT_FALSE(http_fetch(request, kBound));

  // Zero turns following off, which is no error: the 302 itself becomes the answer.
  request.limits.max_redirects = 0;
  const auto unfollowed = http_fetch(request, kBound);
  ASSERT_TRUE(unfollowed);
  EXPECT_EQ(unfollowed->head.status, 302);
}

// The scheme rule covers redirect targets as well as the first URL. A refused target fails the
// fetch; the 302 is not handed back.
TEST(HttpClient, RedirectsFollowOnlyHttpAndHttps) {
  RawHttpServer server(always(http_response("302 Found", "", "Location: file:///etc/hostname\r\n")));
  HttpRequest request;
  request.url = server.origin() + "/";
  EXPECT_FALSE(http_fetch(request, kBound));
}

// A token meant for one server must not travel to another, and a different port counts as another
// server just as a different host does.
TEST(HttpClient, AuthorizationStaysWithTheOriginalHostAndPort) {
  RawHttpServer target(always(http_response("200 OK", "{}")));
  RawHttpServer other_host(always(http_response("200 OK", "{}")), "127.0.0.2");
  const std::string to_port = "http://127.0.0.1:" + std::to_string(target.port()) + "/landed";
  const std::string to_host = other_host.origin() + "/landed";
  // The lambda refers to to_port and to_host, so both must outlive this server; they are declared
  // first and therefore destroyed after it.
  RawHttpServer origin([&](const RawRequest& request) {
    if (request.target == "/landed") return RawReply{http_response("200 OK", "{}")};
    if (request.target == "/same") return RawReply{http_response("307 Temporary Redirect", "", "Location: /landed\r\n")};
    const std::string& next = request.target == "/port" ? to_port : to_host;
    return RawReply{http_response("307 Temporary Redirect", "", "Location: " + next + "\r\n")};
  });

  // The order fixes the indexes below: "/same" leads back to this server, so its "/landed" is
  // request 1, ahead of "/port" and "/host".
  for (const std::string path : {"/same", "/port", "/host"}) {
    HttpRequest request;
    request.url = origin.origin() + path;
    request.headers = {{"Authorization", "Bearer secret"}};
    ASSERT_TRUE(http_fetch(request, kBound)) << path;
  }
  const auto same = origin.requests();
  ASSERT_EQ(same.size(), 4u);  // /same, /landed, /port, /host
  EXPECT_EQ(same[1].target, "/landed");
  EXPECT_EQ(same[1].header("Authorization"), "Bearer secret");
  ASSERT_EQ(target.requests().size(), 1u);
  EXPECT_FALSE(target.requests()[0].has_header("Authorization"));
  ASSERT_EQ(other_host.requests().size(), 1u);
  EXPECT_FALSE(other_host.requests()[0].has_header("Authorization"));
}

TEST(HttpClient, StreamsTheFinalHeadBeforeTheBodyAndLetsTheSinkStop) {
  const std::string body(300000, 'z');
  RawHttpServer server([&](const RawRequest& request) {
    if (request.target == "/start") return RawReply{http_response("301 Moved Permanently", "", "Location: /file\r\n")};
    return RawReply{http_response("200 OK", body)};
  });
  HttpRequest request;
  request.url = server.origin() + "/start";

  std::vector<std::string> events;
  std::size_t received = 0;
  const auto whole = http_stream(
      request,
      [&](const HttpHead& head) {
        // Each call adds an entry, so a callback made for the 301 head would show up as an extra
        // event.
        events.push_back("head " + std::to_string(head.status) + " " +
                         std::to_string(head.content_length.value_or(0)) + " " + head.url);
        return true;
      },
      [&](std::string_view piece) {
        // Only the first piece is logged, since the number of pieces depends on how the data
        // arrives; their sizes are summed instead.
        if (received == 0) events.push_back("body");
        received += piece.size();
        return true;
      });
  ASSERT_TRUE(whole);
  EXPECT_FALSE(whole->body_error);
  EXPECT_EQ(received, body.size());
  EXPECT_THAT(events, ::testing::ElementsAre("head 200 300000 " + server.origin() + "/file", "body"));

  // Returning false from the body callback ends the transfer. The result is still true:
  // abandoned_by_caller tells the caller's own stop from a broken connection, and body_error is
  // set because the body is not whole.
  const auto stopped = http_stream(
      request, [](const HttpHead&) { return true; }, [](std::string_view) { return false; });
  ASSERT_TRUE(stopped);
  EXPECT_TRUE(stopped->abandoned_by_caller);
  EXPECT_TRUE(stopped->body_error);

  // Refusing the head must end the transfer before a single body piece is delivered.
  bool sink_called = false;
  const auto refused = http_stream(
      request, [](const HttpHead&) { return false; },
      [&](std::string_view) {
        sink_called = true;
        return true;
      });
  ASSERT_TRUE(refused);
  EXPECT_TRUE(refused->abandoned_by_caller);
  EXPECT_FALSE(sink_called);
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // The environment belongs to the whole process, so a value left behind would reach later tests.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // The old value is copied before setenv runs, which may invalidate the pointer from getenv.
    if (const char* old = std::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    // Unset and set to an empty string are different states. An empty optional means the variable
    // was unset, so it is removed again.
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // The name is not copied, so it must outlive the object, as a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(HttpClient, UsesTheProxyFromTheEnvironmentUnlessExcluded) {
  RawHttpServer proxy(always(http_response("200 OK", "via proxy")));
  ScopedEnv http_proxy("http_proxy", proxy.origin());
  HttpRequest request;
  request.url = "http://127.0.0.2:9/x";  // nothing listens there; only the proxy can answer
  const auto proxied = http_fetch(request, kBound);
  ASSERT_TRUE(proxied) << proxied.error();
  EXPECT_EQ(proxied->body, "via proxy");
  ASSERT_EQ(proxy.requests().size(), 1u);
  // A proxy gets the whole URL as the request target, where a direct request has just the path.
  EXPECT_EQ(proxy.requests()[0].target, "http://127.0.0.2:9/x");

  // With the host excluded, the same request goes direct and fails, and the proxy's count stays at
  // 1. The change takes effect between two fetches of one process.
  ScopedEnv no_proxy("no_proxy", "127.0.0.2");
  EXPECT_FALSE(http_fetch(request, kBound));
  EXPECT_EQ(proxy.requests().size(), 1u);
}

TEST(HttpStatus, ReasonPhraseComesFromTheCode) {
  // The text depends on the number alone. Codes without an assigned phrase get a fixed
  // placeholder, among them 306, which HTTP keeps unused.
  const struct {
    long code;
    const char* text;
  } cases[] = {{401, "401 Unauthorized"},         {404, "404 Not Found"},
               {418, "418 I'm a teapot"},         {422, "422 Unprocessable Entity"},
               {429, "429 Too Many Requests"},    {503, "503 Service Unavailable"},
               {308, "308 Permanent Redirect"},   {599, "599 <unknown status code>"},
               {299, "299 <unknown status code>"}, {306, "306 <unknown status code>"}};
  for (const auto& c : cases) EXPECT_EQ(http_status_text(c.code), c.text);
}

}  // namespace
}  // namespace tessaloom
