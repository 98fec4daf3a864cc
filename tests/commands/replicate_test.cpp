/*
 * Drives the Replicate commands against a local scripted HTTP server and checks both sides: what
 * each command sends and what it makes of the answer. The fixture starts the server and points the
 * shared settings at it, so a test must call `serve` or `serve_always` before it runs a command or
 * reads `requests()`. Commands return a Result holding either a reply record, compared in its
 * encoded form, or a failure text. Those texts fall into three groups by prefix: the request
 * failed, the service answered with an error status, or the body could not be parsed. The last
 * test needs no server and turns bodies into prediction records directly.
 */
#include "commands/replicate_commands.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "commands/reply_records.hpp"
#include "common/settings.hpp"
#include "support/raw_http_server.hpp"

namespace tessaloom {
namespace {

using ::testing::HasSubstr;
using ::testing::StartsWith;
using testing::RawHttpServer;
using testing::RawReply;
using testing::RawRequest;
using testing::http_response;

Json json(std::string_view text) { return Json::parse(text); }

// Points the bridge at a scripted fake of the service for one test.
class ReplicateBridge : public ::testing::Test {
 protected:
  // May be called again within one test. The new server replaces the old one and starts with an
  // empty request log. The settings are built from the defaults each time, so only the base
  // address differs from them.
  void serve(RawHttpServer::Script script) {
    server_ = std::make_unique<RawHttpServer>(std::move(script));
    Settings settings = default_settings();
    settings.replicate_api_base = server_->origin() + "/v1";
    replace_settings(settings);
  }
  void serve_always(std::string bytes) {
    // The script holds its own copy of the bytes because it runs long after this call has
    // returned.
    serve([bytes](const RawRequest&) { return RawReply{bytes}; });
  }
  // The settings are shared by the whole process, so without this a later test would still send to
  // this test's server.
  void TearDown() override { replace_settings(default_settings()); }

  // Returns a copy of the log, so a test that wants to keep a request must copy it or hold the
  // whole vector.
  std::vector<RawRequest> requests() const { return server_->requests(); }
  const RawHttpServer& server() const { return *server_; }

 private:
  std::unique_ptr<RawHttpServer> server_;
};

// Any command's outcome as (ok, reply text or failure text).
struct Outcome {
  bool ok;
  std::string text;
};
// Turns the differently typed results into one type, which lets a single table hold calls to all
// the commands.
template <class Reply>
Outcome outcome(const Result<Reply>& result) {
  return result ? Outcome{true, encode_reply(*result)} : Outcome{false, result.error()};
}

TEST_F(ReplicateBridge, EachCommandRequestsItsUrlWithItsBody) {
  serve_always(http_response("200 OK", R"({"id":"p1","status":"starting"})"));
  // Only the exact version `latest` uses the model's own URL and leaves the version out of the
  // body. `Latest` and `latest ` with a trailing space go to `/v1/predictions` as ordinary
  // versions. In a path, `a/b` becomes `a%2Fb` so that it stays one segment, and `..` becomes
  // `%2E%2E` so that it can't be folded away as a parent step. The search query is encoded more
  // strictly: `-`, `.`, `_` and `~` are escaped there but kept in names.
  const struct {
    std::function<Outcome()> call;
    std::string method;
    std::string target;
    std::string body;
  } cases[] = {
      {[] { return outcome(replicate_create_prediction({"k", "acme", "painter", "latest", json(R"({"prompt":"p","aspect_ratio":"1:1"})")})); },
       "POST", "/v1/models/acme/painter/predictions", R"({"input":{"aspect_ratio":"1:1","prompt":"p"}})"},
      {[] { return outcome(replicate_create_prediction({"k", "acme", "painter", "Latest", json("[1,2]")})); },
       "POST", "/v1/predictions", R"({"input":[1,2],"version":"Latest"})"},
      {[] { return outcome(replicate_create_prediction({"k", "acme", "painter", "latest ", json(R"("text")")})); },
       "POST", "/v1/predictions", R"({"input":"text","version":"latest "})"},
      {[] { return outcome(replicate_create_prediction({"k", "", "", "", nullptr})); },
       "POST", "/v1/predictions", R"({"input":null,"version":""})"},
      {[] { return outcome(replicate_create_prediction({"k", "a/b", "c d", "latest", json("{}")})); },
       "POST", "/v1/models/a%2Fb/c%20d/predictions", R"({"input":{}})"},
      {[] { return outcome(replicate_get_prediction({"k", "a/b c"})); }, "GET", "/v1/predictions/a%2Fb%20c", ""},
      {[] { return outcome(replicate_get_model({"k", "acme", "painter"})); }, "GET", "/v1/models/acme/painter", ""},
      {[] { return outcome(replicate_get_model({"k", "A-z_0.9~", "100%#x"})); },
       "GET", "/v1/models/A-z_0.9~/100%25%23x", ""},
      {[] { return outcome(replicate_get_model({"k", "..", "."})); }, "GET", "/v1/models/%2E%2E/%2E", ""},
      {[] { return outcome(replicate_get_model_version({"k", "acme", "painter", "abc123"})); },
       "GET", "/v1/models/acme/painter/versions/abc123", ""},
      {[] { return outcome(replicate_get_collection({"k", "what?x=1"})); }, "GET", "/v1/collections/what%3Fx%3D1", ""},
      {[] { return outcome(replicate_search_models({"k", "cats and dogs"})); }, "GET", "/v1/search?query=cats%20and%20dogs", ""},
      {[] { return outcome(replicate_search_models({"k", "text-to-image._~"})); },
       "GET", "/v1/search?query=text%2Dto%2Dimage%2E%5F%7E", ""},
      {[] { return outcome(replicate_search_models({"k", "\xC3\xA9+&"})); }, "GET", "/v1/search?query=%C3%A9%2B%26", ""},
      {[] { return outcome(replicate_search_models({"k", ""})); }, "GET", "/v1/search?query=", ""},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Outcome result = cases[i].call();
    // Must stop the test on failure: a command that sent nothing would leave the log short, and
    // `at(i)` would then throw or pair later rows with the wrong request.
    ASSERT_TRUE(result.ok) << cases[i].target << ": " << result.text;
    // Row i matches request i only because each command sends exactly one request and the same
    // server serves the whole table.
    const RawRequest sent = requests().at(i);
    EXPECT_EQ(sent.method, cases[i].method);
    EXPECT_EQ(sent.target, cases[i].target);
    EXPECT_EQ(sent.body, cases[i].body);
  }
}

TEST_F(ReplicateBridge, SendsExactlyTheBearerTokenAndTheJsonContentType) {
  serve_always(http_response("200 OK", "{}"));
  ASSERT_TRUE(replicate_get_model({"r8_secret", "acme", "painter"}));
  ASSERT_TRUE(replicate_create_prediction({"", "acme", "painter", "v1", json("{}")}));

  const auto sent = requests();
  // Collects the names alone so that the whole set can be compared. A header added by the HTTP
  // library, such as a user agent, would then fail the test.
  const auto names = [](const RawRequest& request) {
    std::vector<std::string> out;
    for (const auto& header : request.headers) out.push_back(header.first);
    return out;
  };
  EXPECT_THAT(names(sent[0]), ::testing::UnorderedElementsAre("Host", "Accept", "Authorization"));
  EXPECT_EQ(sent[0].header("Authorization"), "Bearer r8_secret");
  EXPECT_EQ(sent[0].header("Accept"), "*/*");
  // Only the request with a body carries the two content headers; the GET above has neither.
  EXPECT_THAT(names(sent[1]),
              ::testing::UnorderedElementsAre("Host", "Accept", "Authorization", "Content-Type", "Content-Length"));
  EXPECT_THAT(sent[1].head, HasSubstr("\r\nAuthorization: Bearer \r\n"));  // an empty token still goes out
  EXPECT_EQ(sent[1].header("Content-Type"), "application/json");
}

TEST_F(ReplicateBridge, TokenWithAControlCharacterSendsNothing) {
  serve_always(http_response("200 OK", "{}"));
  // A line break in the token would end the header line early and start another. The command
  // refuses it before anything is sent, and the failure text does not repeat the token.
  const auto result = replicate_get_model({"r8_se\ncret", "acme", "painter"});
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error(), StartsWith("Request failed: "));
  EXPECT_THAT(result.error(), ::testing::Not(HasSubstr("r8_se")));
  EXPECT_TRUE(requests().empty());
}

TEST_F(ReplicateBridge, FailureTexts) {
  // 128 nested arrays are one level more than the parser accepts. The 127 levels that still pass
  // are in the test of accepted replies below.
  const std::string deep_array = std::string(128, '[') + std::string(128, ']');
  // The status text is derived from the code and not taken from the server, so `404 Model Missing`
  // is reported as `404 Not Found`. A byte that is not valid UTF-8 is replaced by U+FFFD. When a
  // body is cut short, an error status is still reported but with an empty body, while a 200
  // becomes a parse failure and not a request failure.
  const struct {
    std::string response;
    std::string expected;  // the whole text, or its start when it ends in "*"
  } cases[] = {
      {http_response("401 Unauthorized", R"({"detail":"Unauthenticated"})"),
       R"(Replicate API error: 401 Unauthorized - {"detail":"Unauthenticated"})"},
      {http_response("404 Model Missing", R"({"detail":"Not found."})"),
       R"(Replicate API error: 404 Not Found - {"detail":"Not found."})"},
      {http_response("599 Custom", "slow down"), "Replicate API error: 599 <unknown status code> - slow down"},
      {http_response("422 Unprocessable Entity", "bad \xFF input"),
       "Replicate API error: 422 Unprocessable Entity - bad \xEF\xBF\xBD input"},
      {"HTTP/1.1 503 Service Unavailable\r\nContent-Length: 50\r\n\r\ncut", "Replicate API error: 503 Service Unavailable - "},
      {http_response("204 No Content", ""), "Failed to parse response: *"},
      {http_response("200 OK", "<html>oops</html>"), "Failed to parse response: *"},
      {http_response("200 OK", "{} {}"), "Failed to parse response: *"},
      {http_response("200 OK", deep_array), "Failed to parse response: *"},
      {"HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\n{\"id\":", "Failed to parse response: *"},
  };
  for (const auto& c : cases) {
    // Each row gets a new server, since a script made by `serve_always` has one fixed answer.
    serve_always(c.response);
    const auto result = replicate_get_model({"k", "acme", "painter"});
    ASSERT_FALSE(result) << c.expected;
    // For these rows the star is cut off and only the prefix is compared, which leaves the
    // parser's own wording open.
    if (c.expected.ends_with('*')) {
      EXPECT_THAT(result.error(), StartsWith(c.expected.substr(0, c.expected.size() - 1)));
      EXPECT_GT(result.error().size(), c.expected.size() - 1);  // a cause follows the prefix
    } else {
      EXPECT_EQ(result.error(), c.expected);
    }
  }
}

TEST_F(ReplicateBridge, AnyJsonValueIsAReplyWrittenInKeyOrder) {
  // The body need not be an object: null and arrays are accepted, and blanks around the value are
  // ignored. Of the repeated key `a`, the later value 3 is kept. The last row is the deepest
  // nesting that parses, 127 levels.
  const struct {
    std::string body;
    std::string reply;
  } cases[] = {
      {"null", "null"},
      {" [1, 2.5, \"x\"] \n", R"([1,2.5,"x"])"},
      {R"({"name":"painter","description":"d"})", R"({"description":"d","name":"painter"})"},
      {R"({"b":1,"a":2,"a":3})", R"({"a":3,"b":1})"},
      {std::string(127, '[') + std::string(127, ']'), std::string(127, '[') + std::string(127, ']')},
  };
  for (const auto& c : cases) {
    serve_always(http_response("200 OK", c.body));
    const auto result = replicate_get_collection({"k", "top"});
    ASSERT_TRUE(result) << c.body << ": " << result.error();
    EXPECT_EQ(encode_reply(*result), c.reply);
  }
}

TEST_F(ReplicateBridge, ElevenRedirectsFail) {
  serve([](const RawRequest& request) {
    // The number at the end of the path counts the hops: a request for `/v1/predictions/0` is sent
    // on to `/v1/predictions/1`, and so on without end.
    const int hop = std::stoi(request.target.substr(request.target.rfind('/') + 1));
    return RawReply{http_response("302 Found", "", "Location: /v1/predictions/" + std::to_string(hop + 1) + "\r\n")};
  });
  const auto result = replicate_get_prediction({"k", "0"});
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error(), StartsWith("Request failed: "));
  // The first request plus ten followed redirects make eleven; the eleventh answer is one more
  // redirect, and there the command gives up.
  EXPECT_EQ(requests().size(), 11u);
}

TEST_F(ReplicateBridge, RedirectToAnotherPortDropsTheToken) {
  // This server is captured by reference in the script below, so it has to live until the command
  // has returned.
  RawHttpServer elsewhere([](const RawRequest&) { return RawReply{http_response("200 OK", R"({"id":"p"})")}; });
  serve([&](const RawRequest&) {
    return RawReply{http_response("307 Temporary Redirect", "", "Location: " + elsewhere.origin() + "/v1/x\r\n")};
  });
  const auto result = replicate_get_prediction({"r8_secret", "p"});
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(result->id, "p");
  ASSERT_EQ(elsewhere.requests().size(), 1u);
  // Both servers are on the same machine and differ only in port, and that is already enough for
  // the token to be withheld.
  EXPECT_FALSE(elsewhere.requests()[0].has_header("Authorization"));
}

TEST_F(ReplicateBridge, UnreachableServiceIsASendingFailure) {
  serve_always("");
  Settings settings = default_settings();
  // These settings are installed after `serve_always` and so replace the address of the server
  // just started. The test relies on nothing listening on port 1.
  settings.replicate_api_base = "http://127.0.0.1:1/v1";
  replace_settings(settings);
  const auto result = replicate_get_model({"k", "acme", "painter"});
  ASSERT_FALSE(result);
  EXPECT_THAT(result.error(), StartsWith("Request failed: "));
  // The failure text names the full URL, so a wrong base address can be recognized from the
  // message.
  EXPECT_THAT(result.error(), HasSubstr("http://127.0.0.1:1/v1/models/acme/painter"));
}

TEST(PredictionFromBody, TakesOnlyWellTypedMembers) {
  // A member of the wrong type is treated as absent and not as an error: the id 42 becomes an
  // empty string and an error given as an object becomes null. `output` takes any type, unlisted
  // members such as `logs` are dropped, and a body that is no object at all gives the empty
  // record.
  const struct {
    std::string body;
    std::string reply;
  } cases[] = {
      {R"({"id":"p1","status":"succeeded","output":["u"],"error":null,"logs":"x"})",
       R"({"id":"p1","status":"succeeded","output":["u"],"error":null})"},
      {R"({"id":42,"status":true,"error":{"detail":"x"}})", R"({"id":"","status":"","output":null,"error":null})"},
      {R"({"output":{"b":1,"a":0},"error":"boom"})", R"({"id":"","status":"","output":{"a":0,"b":1},"error":"boom"})"},
      {"[]", R"({"id":"","status":"","output":null,"error":null})"},
      {R"("p1")", R"({"id":"","status":"","output":null,"error":null})"},
      {"null", R"({"id":"","status":"","output":null,"error":null})"},
  };
  for (const auto& c : cases) EXPECT_EQ(encode_reply(prediction_from_body(json(c.body))), c.reply) << c.body;
}

}  // namespace
}  // namespace tessaloom
