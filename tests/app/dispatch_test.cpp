/*
 * Drives the command dispatcher from outside: a name and arguments go in, and one JSON answer
 * comes back through a callback. Some tests use the application's own table, others a small local
 * one whose bodies record, fail, throw or stall. Task commands may answer from another thread, so
 * AnswerBox turns the callback into a future, while immediate commands must have answered by the
 * time dispatch returns. StallingServer holds connections open to show that blocked bodies hold up
 * nothing else.
 */
#include "app/dispatch.hpp"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cstring>
#include <future>
#include <latch>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/command_table.hpp"
#include "media_server/media_server_port.hpp"

using namespace tessaloom;

namespace {

// The exact-name test walks this list, so a new command is covered there once its name is added
// here.
constexpr const char* kAllNames[] = {
    "replicate_create_prediction", "replicate_get_prediction", "replicate_get_model",
    "replicate_get_model_version", "replicate_search_models",  "replicate_get_collection",
    "media_upload_begin",          "media_upload_append_chunk", "media_upload_finish",
    "media_upload_copy_from_path", "save_output_to_disk",      "download_and_save_output",
    "save_generation_result",      "copy_image_to_clipboard",  "get_media_server_port",
    "check_output_folder",
};

// Collects the one answer of a call, from whichever thread gives it.
struct AnswerBox {
  // Must stay above the future, because members are initialised in declaration order and the
  // future is taken from this promise.
  std::promise<CommandAnswer> promise;
  std::future<CommandAnswer> future = promise.get_future();
  std::atomic<int> calls{0};

  AnswerFn fn() {
    // The callback keeps a pointer to the box, so the box must stay in place until the answer has
    // come. A second set_value would throw; counting the calls instead lets a test assert that
    // there was exactly one.
    return [this](CommandAnswer answer) {
      if (calls++ == 0) promise.set_value(std::move(answer));
    };
  }
  // A wait of zero seconds only polls, so a stalled call can be checked without blocking.
  bool answered() { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }
};

CommandAnswer call(std::string_view name, std::string_view args_json) {
  auto answer = call_command(name, args_json);
  EXPECT_TRUE(answer.has_value()) << name;
  // EXPECT_TRUE does not leave the function, so an unknown name still needs a value here: a
  // default answer rather than a read of an empty optional.
  return answer.value_or(CommandAnswer{});
}

std::uint16_t running_port() {
  complete_media_server_port(41234);  // start-up's job; a no-op when something already set it
  // The port is shared by the whole process and may have been set earlier, so callers compare with
  // this value and not with 41234.
  return media_server_port().value();
}

// A loopback server that accepts connections and never answers until it is closed.
class StallingServer {
 public:
  // The count must cover all connections to come: each accept takes one off the latch, which must
  // not go below zero.
  explicit StallingServer(int expected) : accepted_(expected) {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still 0 here, which asks the system for a free one; getsockname then reads back
    // which it chose.
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 128) != 0) {
      throw std::runtime_error("cannot listen on loopback");
    }
    socklen_t size = sizeof address;
    ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] {
      for (;;) {
        int client = ::accept(listener_, nullptr, nullptr);
        // Shutting down the listener in close() makes the blocked accept fail, and that is how
        // this thread ends.
        if (client < 0) return;
        {
          std::lock_guard lock(mutex_);
          // Kept open but neither read nor written, which leaves the other side blocked in recv.
          clients_.push_back(client);
        }
        accepted_.count_down();
      }
    });
  }

  ~StallingServer() { close(); }

  void wait_until_all_connected() { accepted_.wait(); }

  // Ends every stalled exchange: the clients read end of file.
  void close() {
    // Makes a second call harmless: the stall test closes the server itself, and the destructor
    // then calls this again.
    if (listener_ < 0) return;
    ::shutdown(listener_, SHUT_RDWR);
    // Joined before the listener's descriptor is released, so accept cannot run on a reused
    // number. After the join no further client can be added, so the loop below reaches them all.
    thread_.join();
    ::close(listener_);
    listener_ = -1;
    std::lock_guard lock(mutex_);
    for (int client : clients_) ::close(client);
  }

  std::uint16_t port() const { return port_; }

 private:
  int listener_ = -1;
  std::uint16_t port_ = 0;
  std::latch accepted_;
  std::mutex mutex_;
  std::vector<int> clients_;
  std::thread thread_;
};

// Sends a request to the server and waits for an answer that only comes when it closes.
Result<SaveOutputResponse> fetch_from(std::uint16_t port) {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    return Failure{"connect failed"};
  }
  const char request[] = "GET /large.mp4 HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n";
  (void)::send(fd, request, sizeof request - 1, MSG_NOSIGNAL);
  char buffer[64];
  (void)::recv(fd, buffer, sizeof buffer, 0);
  ::close(fd);
  // The result of recv is ignored on purpose: whether the exchange ends with end of file or a
  // reset, the text is the same and can be compared exactly.
  return Failure{"Download failed: connection closed"};
}

}  // namespace

TEST(DispatchCommand, MatchesNamesExactly) {
  for (const char* name : kAllNames) {
    std::string exact = name;
    AnswerBox box;
    // {} reaches no body: the task commands answer with their missing-key text.
    EXPECT_TRUE(dispatch_command(IpcCall{exact, Json::object(), box.fn()})) << exact;
    // The callback points into box, which goes out of scope at the end of this round, so the
    // answer must have arrived first.
    box.future.wait();

    std::string upper = exact;
    upper[0] = static_cast<char>(std::toupper(upper[0]));
    std::string middle_upper = exact;
    // Skips an underscore, which has no upper case and would leave the name unchanged. In
    // replicate_get_model, 19 characters long, position 9 is an underscore, so the g after it is
    // raised: replicate_Get_model.
    std::size_t middle = exact.find_first_not_of('_', exact.size() / 2);
    middle_upper[middle] = static_cast<char>(std::toupper(middle_upper[middle]));
    // Near misses in case, spacing, length and prefix. The trailing NUL catches a comparison that
    // treats the name as a C string and stops there.
    for (const std::string& other : {upper, middle_upper, exact + " ", " " + exact, exact.substr(0, exact.size() - 1),
                                     "plugin:" + exact, exact + std::string(1, '\0')}) {
      std::atomic<bool> answered{false};
      // A name that is not in the table returns false and leaves the callback alone, so the caller
      // can still answer the call by other means.
      EXPECT_FALSE(dispatch_command(IpcCall{other, Json::object(), [&](CommandAnswer) { answered = true; }}))
          << other;
      EXPECT_FALSE(answered);
    }
  }
  EXPECT_FALSE(call_command("", "{}").has_value());
  EXPECT_FALSE(call_command("plugin:sql|load", "{}").has_value());
}

TEST(DispatchCommand, MediaServerPortIsAnsweredBeforeDispatchReturns) {
  const std::string expected = std::to_string(running_port());
  for (const char* args : {"{}", R"({"req":{"x":1},"extra":[1,2]})", "[]", "null"}) {
    // A plain bool is enough: the answer has to come on this thread, before dispatch_command
    // returns. The arguments vary in shape because this command ignores them, down to an array,
    // null and raw bytes.
    bool answered = false;
    CommandAnswer answer;
    EXPECT_TRUE(dispatch_command(IpcCall{"get_media_server_port", parse_json_strict(args).value(),
                                         [&](CommandAnswer a) {
                                           answer = std::move(a);
                                           answered = true;
                                         }}));
    ASSERT_TRUE(answered) << args;
    EXPECT_TRUE(answer.ok);
    EXPECT_EQ(answer.json, expected);
  }
  AnswerBox bytes;
  EXPECT_TRUE(dispatch_command(IpcCall{"get_media_server_port", RawBytes{"\x01\x02"}, bytes.fn()}));
  // Asserted before get(), which would otherwise wait for a late answer and hide that it was late.
  ASSERT_TRUE(bytes.answered());
  EXPECT_EQ(bytes.future.get().json, expected);
}

TEST(DispatchCommand, ArgumentFailuresNameTheKeyThenTheCommandThenTheReason) {
  struct Case {
    const char* command;
    const char* args;
    const char* text;
  };
  // Keys match by exact case, so "Req" leaves req missing, as does an array at the top level; a
  // null req is present but of the wrong type. With two bad fields the first one, node_id, is
  // reported. Records may also come as arrays, where ["p","m"] gives 2 of the 4 metadata elements.
  // When req occurs twice the last one counts, which is why that text complains about the string
  // "x" and not about the object.
  const Case cases[] = {
      {"media_upload_finish", "{}",
       "invalid args `req` for command `media_upload_finish`: command media_upload_finish missing required key req"},
      {"media_upload_finish", R"({"Req":{"file_key":"k"}})",
       "invalid args `req` for command `media_upload_finish`: command media_upload_finish missing required key req"},
      {"save_output_to_disk", R"([{"node_id":"n"}])",
       "invalid args `req` for command `save_output_to_disk`: command save_output_to_disk missing required key req"},
      {"media_upload_finish", R"({"req":null})",
       "invalid args `req` for command `media_upload_finish`: invalid type: null, expected struct "
       "FinishMediaUploadRequest"},
      {"save_output_to_disk", R"({"req":{"node_id":5,"extension":7}})",
       "invalid args `req` for command `save_output_to_disk`: invalid type: integer `7`, expected a string"},
      {"save_generation_result", R"({"req":["u",["p","m"]]})",
       "invalid args `req` for command `save_generation_result`: invalid length 2, expected struct "
       "GenerationMetadata with 4 elements"},
      {"replicate_search_models", R"({"req":{"api_key":"k","query":"a\tb\u001b"},"filePath":1,"req":"\"x\""})",
       "invalid args `req` for command `replicate_search_models`: invalid type: string \"\\\"x\\\"\", expected "
       "struct ReplicateSearchRequest"},
      {"copy_image_to_clipboard", R"({"filePath":5})",
       "invalid args `filePath` for command `copy_image_to_clipboard`: invalid type: integer `5`, expected a string"},
      {"copy_image_to_clipboard", R"({"req":"/tmp/a.png"})",
       "invalid args `filePath` for command `copy_image_to_clipboard`: command copy_image_to_clipboard missing "
       "required key filePath"},
  };
  for (const auto& c : cases) {
    CommandAnswer answer = call(c.command, c.args);
    EXPECT_FALSE(answer.ok) << c.args;
    // A failure travels as a JSON string, so the expected text is quoted and escaped the same way.
    EXPECT_EQ(answer.json, json_quote(c.text)) << c.args;
  }

  AnswerBox bytes;
  // A raw bytes payload has no keys at all, and it gets a text of its own instead of the
  // missing-key one.
  ASSERT_TRUE(dispatch_command(IpcCall{"media_upload_append_chunk", RawBytes{"chunk"}, bytes.fn()}));
  CommandAnswer answer = bytes.future.get();
  EXPECT_FALSE(answer.ok);
  EXPECT_EQ(answer.json, json_quote("invalid args `req` for command `media_upload_append_chunk`: command "
                                    "media_upload_append_chunk expected a value for key req but the IPC call "
                                    "used a bytes payload"));
}

TEST(DispatchCommand, BodiesGetTheDecodedRecordAndTheirAnswerIsEncoded) {
  // Atomic because bodies of task commands can run on another thread.
  std::atomic<int> body_runs{0};
  CommandTable table{
      record_command<SaveOutputRequest>("save",
                                        [&](const SaveOutputRequest& req) -> Result<SaveOutputResponse> {
                                          ++body_runs;
                                          return SaveOutputResponse{req.output_dir.value_or("/out") + "/" + req.node_id,
                                                                    req.extension};
                                        }),
      record_command<FinishMediaUploadRequest>("nothing",
                                               [&](const FinishMediaUploadRequest&) -> Status { return success(); }),
      record_command<FinishMediaUploadRequest>(
          "refuse", [&](const FinishMediaUploadRequest&) -> Status { return Failure{"Upload file not found"}; }),
      string_command("path", "filePath", [&](const std::string& path) -> Status {
        return path == "/a \"b\".png" ? success() : Status(Failure{"wrong path"});
      }),
  };
  // Positional form of the record: node_id is n"1, extension is png and output_dir is null. The
  // body falls back to /out and returns /out/n"1, whose quote is escaped again in the answer.
  auto saved = call_command("save", R"({"req":["n\"1","png","AA==",null]})", table);
  ASSERT_TRUE(saved);
  EXPECT_TRUE(saved->ok);
  EXPECT_EQ(saved->json, R"({"absolute_path":"/out/n\"1","file_name":"png"})");

  auto nothing = call_command("nothing", R"({"req":{"file_key":"k"}})", table);
  EXPECT_TRUE(nothing->ok);
  // A body that succeeds without a value is encoded as JSON null.
  EXPECT_EQ(nothing->json, "null");

  auto refused = call_command("refuse", R"({"req":{"file_key":"k"}})", table);
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->json, "\"Upload file not found\"");

  // The body accepts just the unescaped path, so success shows that the JSON escapes were decoded
  // before it ran.
  EXPECT_EQ(call_command("path", R"({"filePath":"/a \"b\".png"})", table)->json, "null");

  // A malformed argument never reaches the body.
  EXPECT_FALSE(call_command("save", R"({"req":{"node_id":"n"}})", table)->ok);
  EXPECT_EQ(body_runs.load(), 1);
}

TEST(DispatchCommand, AnExceptionInABodyAnswersTheCallAndTheProcessCarriesOn) {
  // Three ways to throw: a standard exception in a task, a bare int in a task, and a standard
  // exception in an immediate command. The text includes what() where there is one and otherwise
  // ends after "failed".
  CommandTable table{
      record_command<FinishMediaUploadRequest>(
          "throws", [](const FinishMediaUploadRequest&) -> Status { throw std::runtime_error("disk exploded"); }),
      record_command<FinishMediaUploadRequest>("throws_int",
                                               [](const FinishMediaUploadRequest&) -> Status { throw 7; }),
      CommandRow{"immediate_throws", CommandMode::immediate,
                 [](const IpcArguments&) -> CommandAnswer { throw std::logic_error("bad state"); }},
  };
  auto thrown = call_command("throws", R"({"req":["k"]})", table);
  EXPECT_FALSE(thrown->ok);
  EXPECT_EQ(thrown->json, "\"Command throws failed: disk exploded\"");
  EXPECT_EQ(call_command("throws_int", R"({"req":["k"]})", table)->json, "\"Command throws_int failed\"");
  EXPECT_EQ(call_command("immediate_throws", "{}", table)->json, "\"Command immediate_throws failed: bad state\"");
  // A throwing answer callback is contained too.
  EXPECT_TRUE(dispatch_command(IpcCall{"immediate_throws", Json::object(), [](CommandAnswer) { throw 1; }}, table));
  // Repeats the first call to show that dispatch still works after all the throws before it.
  EXPECT_EQ(call_command("throws", R"({"req":["k"]})", table)->json, "\"Command throws failed: disk exploded\"");
}

TEST(DispatchCommand, StalledCommandsDelayNeitherThePortNorOtherCommands) {
  constexpr int kStalled = 20;
  // The latch count equals the number of stalled calls, so waiting on it ends only when all 20
  // bodies are connected at the same time.
  StallingServer server(kStalled);
  const std::uint16_t port = server.port();
  CommandTable table{
      record_command<DownloadAndSaveRequest>("download",
                                             [port](const DownloadAndSaveRequest&) { return fetch_from(port); }),
      record_command<FinishMediaUploadRequest>(
          "fail", [](const FinishMediaUploadRequest&) -> Status { return Failure{"Upload file not found"}; }),
      *command_table().find("get_media_server_port"),
  };

  // Sized once and never grown, because each dispatched callback keeps a pointer to its element.
  std::vector<AnswerBox> stalled(kStalled);
  for (auto& box : stalled) {
    ASSERT_TRUE(dispatch_command(IpcCall{"download", parse_json_strict(R"({"req":["n","u","mp4",null]})").value(),
                                         box.fn()},
                                 table));
  }
  // Every stalled body is inside the server at once: none waited for another.
  server.wait_until_all_connected();

  const std::string expected_port = std::to_string(running_port());
  bool port_answered = false;
  ASSERT_TRUE(dispatch_command(IpcCall{"get_media_server_port", Json::object(),
                                       [&](CommandAnswer answer) {
                                         port_answered = answer.ok && answer.json == expected_port;
                                       }},
                               table));
  // Read straight after dispatch with no waiting: the port must be answered at once even with 20
  // bodies blocked.
  EXPECT_TRUE(port_answered);

  // A later command answers while all the earlier ones are still stalled.
  auto failed = call_command("fail", R"({"req":["k"]})", table);
  EXPECT_EQ(failed->json, "\"Upload file not found\"");
  auto bad_args = call_command("fail", "{}", table);
  EXPECT_FALSE(bad_args->ok);
  // Confirms that the answers above really came during the stall and not after it.
  for (auto& box : stalled) EXPECT_FALSE(box.answered());

  // Must come before the get() calls below, since the stalled bodies cannot finish until their
  // connections end.
  server.close();
  for (auto& box : stalled) {
    CommandAnswer answer = box.future.get();
    EXPECT_FALSE(answer.ok);
    EXPECT_EQ(answer.json, "\"Download failed: connection closed\"");
    // Each call is answered exactly once, even when its body ends long after other calls were
    // served.
    EXPECT_EQ(box.calls.load(), 1);
  }
}
