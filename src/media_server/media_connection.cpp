#include "media_server/media_connection.hpp"

#include <sys/socket.h>

#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/string.hpp>
#include <boost/beast/http/empty_body.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/serializer.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/http/write.hpp>
#include <algorithm>
#include <optional>
#include <string>
#include <string_view>

#include "media_server/handle_media_request.hpp"
#include "media_server/socket_stream.hpp"

namespace tessaloom {
namespace {

namespace beast = boost::beast;
namespace http = boost::beast::http;
using Request = http::request<http::string_body>;

// Answers only requests addressed to this server by its loopback name, so a page on another
// origin cannot reach it through a host name rebound to 127.0.0.1.
bool host_is_allowed(const Request& request, std::uint16_t port) {
  auto [first, last] = request.equal_range(http::field::host);
  if (first == last || std::next(first) != last) return false;
  std::string_view host(first->value().data(), first->value().size());
  std::string suffix = ":" + std::to_string(port);
  if (!host.ends_with(suffix)) return false;
  host.remove_suffix(suffix.size());
  return host == "127.0.0.1" || beast::iequals(beast::string_view(host.data(), host.size()), "localhost");
}

MediaRequest media_request_from(const Request& request) {
  MediaRequest media;
  media.target = std::string(request.target());
  for (const auto& field : request) {
    if (beast::iequals(field.name_string(), "Range")) {
      media.range = std::string(field.value());
      break;
    }
  }
  return media;
}

bool send_response(SocketStream& stream, const MediaResponse& response, unsigned version,
                   bool keep_alive, bool head) {
  http::response<http::empty_body> message;
  message.version(version);
  message.result(response.status);
  for (const auto& [name, value] : response.headers) message.insert(name, value);
  message.insert("X-Content-Type-Options", "nosniff");
  message.insert("Content-Security-Policy", "default-src 'none'; sandbox");
  message.content_length(response.content_length());
  message.keep_alive(keep_alive);

  bool has_body = !head && response.content_length() > 0;
  http::response_serializer<http::empty_body> serializer{message};
  beast::error_code ec;
  stream.set_more_follows(has_body);
  http::write_header(stream, serializer, ec);
  stream.set_more_follows(false);
  if (ec) return false;
  if (!has_body) return true;
  if (response.file) {
    return stream.send_file(response.file->fd.get(), response.file->offset, response.file->length);
  }
  return stream.write_all(response.text.data(), response.text.size());
}

// What to tell a client whose request could not be read; nothing when the connection itself
// ended or timed out.
std::optional<MediaResponse> answer_for_read_failure(const beast::error_code& ec) {
  if (ec == http::error::header_limit) {
    return media_text_response(431, "Request header fields too large");
  }
  if (ec == http::error::body_limit) return media_text_response(413, "Payload too large");
  bool malformed = ec.category() == http::make_error_code(http::error::bad_target).category() &&
                   ec != http::error::end_of_stream && ec != http::error::partial_message;
  if (malformed) return media_text_response(400, "Bad request");
  return std::nullopt;
}

// Lets the client read the last answer before the socket goes: stop sending, then take
// whatever it still sends for a moment, so closing does not reset the connection under it.
void close_gracefully(SocketStream& stream) {
  ::shutdown(stream.native_handle(), SHUT_WR);
  stream.set_read_deadline(SocketStream::Clock::now() + std::chrono::milliseconds(500));
  char sink[4096];
  for (int rounds = 0; rounds < 64; ++rounds) {
    beast::error_code ec;
    stream.read_some(boost::asio::buffer(sink), ec);
    if (ec) return;
  }
}

}  // namespace

void serve_media_connection(int fd, const MediaServerOptions& options, std::uint16_t port,
                            const WaitingForRequest& waiting) {
  SocketStream stream(fd);
  stream.set_write_timeout(options.send_timeout);
  beast::flat_buffer buffer(options.header_limit + options.body_limit + 4096);
  auto set_waiting = [&](bool value) {
    if (waiting) waiting(value);
  };

  for (;;) {
    http::request_parser<http::string_body> parser;
    parser.header_limit(options.header_limit);
    parser.body_limit(options.body_limit);
    const auto wait_start = SocketStream::Clock::now();

    beast::error_code ec;
    // An idle connection (nothing of a next request yet) is closed sooner than a slow one.
    // Only then may the server close it to make room: a pipelined request already read is due
    // an answer.
    if (buffer.size() == 0) {
      set_waiting(true);
      stream.set_read_deadline(wait_start + std::min(options.idle_timeout, options.request_timeout));
      const std::size_t received = stream.read_some(buffer.prepare(4096), ec);
      set_waiting(false);
      if (ec) return;
      buffer.commit(received);
    }
    stream.set_read_deadline(wait_start + options.request_timeout);
    http::read(stream, buffer, parser, ec);
    if (ec) {
      if (auto answer = answer_for_read_failure(ec)) {
        if (send_response(stream, *answer, 11, false, false)) close_gracefully(stream);
      }
      return;
    }

    const Request& request = parser.get();
    bool keep_alive = request.keep_alive();
    bool head = request.method() == http::verb::head;
    MediaResponse response;
    if (!host_is_allowed(request, port)) {
      response = media_text_response(421, "Misdirected request");
      keep_alive = false;
    } else if (request.method() != http::verb::get && !head) {
      response = media_text_response(405, "Method not allowed");
      response.headers.emplace_back("Allow", "GET, HEAD");
    } else {
      response = handle_media_request(media_request_from(request), options.documents_root(), options.output_folders);
    }
    if (!send_response(stream, response, request.version(), keep_alive, head)) return;
    if (!keep_alive) {
      close_gracefully(stream);
      return;
    }
  }
}

void refuse_media_connection(int fd, const MediaServerOptions& options) {
  SocketStream stream(fd);
  stream.set_write_timeout(options.send_timeout);
  beast::flat_buffer buffer(options.header_limit + options.body_limit + 4096);
  http::request_parser<http::string_body> parser;
  parser.header_limit(options.header_limit);
  parser.body_limit(options.body_limit);
  // The request is read first, so closing afterwards does not reset the connection before the
  // client has read the answer; a client that sends nothing in time is answered all the same.
  stream.set_read_deadline(SocketStream::Clock::now() + std::min(options.request_timeout, kRefusalWait));
  beast::error_code ec;
  http::read(stream, buffer, parser, ec);
  if (ec == http::error::end_of_stream) return;
  const bool head = !ec && parser.get().method() == http::verb::head;
  MediaResponse response = media_text_response(503, "Service unavailable");
  response.headers.emplace_back("Retry-After", "1");
  if (send_response(stream, response, 11, false, head)) close_gracefully(stream);
}

}  // namespace tessaloom
