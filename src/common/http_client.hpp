#pragma once
// The back end's one HTTP client (libcurl). Every call uses its own handle and connection;
// nothing is shared or kept between calls. Only http and https are spoken (a URL must begin
// with "http://" or "https://", in any letter case; nothing is guessed), over HTTP/1.1,
// with certificates verified, proxies taken from the environment, no compression asked for,
// no cookies, no "Expect: 100-continue" and no User-Agent unless a caller sends one. The
// client adds only Host, "Accept: */*" (unless given) and, with a body, Content-Length.
// A redirect to another host, port or scheme does not carry the Authorization header along.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.hpp"

namespace tessaloom {

struct HttpHeader {
  std::string name;
  std::string value;
};

struct HttpLimits {
  std::chrono::milliseconds connect_timeout{std::chrono::seconds(30)};
  // The transfer is abandoned when fewer than `low_speed_bytes` per second arrive for
  // `low_speed_time` (waiting for the response head counts too). There is no total limit:
  // large downloads are legitimate.
  long low_speed_bytes = 1;
  std::chrono::seconds low_speed_time{60};
  // Redirects followed in a row; one more fails the call. 0: none is followed and a 3xx
  // answer is the final response.
  int max_redirects = 10;
  // Asked about once a second and with each piece of the transfer; true abandons it. For a
  // caller's own deadline or cancel.
  std::function<bool()> should_stop;
};

struct HttpRequest {
  std::string method = "GET";
  std::string url;
  std::vector<HttpHeader> headers;  // sent in this order, values unchanged
  std::optional<std::string> body;  // sent with Content-Length
  HttpLimits limits;
};

// The head of the final response (after redirects).
struct HttpHead {
  long status = 0;
  std::optional<std::uint64_t> content_length;  // when the server sent a usable one
  std::string url;                              // the URL that gave this answer
};

struct HttpResponse {
  HttpHead head;
  std::string body;
  // Set when the body could not be read whole after the head arrived (connection lost,
  // stall, size bound); `body` then holds what did arrive.
  std::optional<std::string> body_error;
};

// Reads the whole body into memory, at most `max_body_bytes` of it. The failure (one line:
// what went wrong and, when known, the URL) means that nothing was sent or that no final
// response head arrived: a header value with a control character, name resolution,
// connecting, TLS, proxy, writing the request, reading the head, too many redirects.
Result<HttpResponse> http_fetch(const HttpRequest& request, std::size_t max_body_bytes);

// Called once with the final head, before the first body byte; false abandons the transfer.
using HttpHeadHandler = std::function<bool(const HttpHead& head)>;
// Called with each piece of the body as it arrives; false abandons the transfer.
using HttpBodySink = std::function<bool(std::string_view chunk)>;

struct HttpStreamResult {
  HttpHead head;
  // Set when the body did not arrive whole, including when a handler abandoned it.
  std::optional<std::string> body_error;
  bool abandoned_by_caller = false;
};

// Streams the body to `on_chunk`. Fails like http_fetch; once `on_head` has been called the
// call succeeds and any later trouble is reported in `body_error`.
Result<HttpStreamResult> http_stream(const HttpRequest& request, const HttpHeadHandler& on_head,
                                     const HttpBodySink& on_chunk);

// A header value that may be sent: no control character other than tab.
bool http_header_value_is_valid(std::string_view value);

}  // namespace tessaloom
