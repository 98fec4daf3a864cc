/*
 * Runs one blocking HTTP request through libcurl and hands the answer to the caller piece by
 * piece, or collects it in memory. http_stream checks the request, sets up a curl handle and
 * performs it; the curl callbacks pass each header line and body piece to a Transfer, which works
 * out which head is the final one and calls the caller's handlers. http_fetch is built on top,
 * with a sink that appends to a string up to a limit. Trouble before the final head is a Failure;
 * trouble after it is reported in body_error beside the head.
 */
#include "common/http_client.hpp"

#include <curl/curl.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <mutex>

namespace tessaloom {
namespace {

// curl_global_init has to run before the first handle is made; call_once makes threads that arrive
// together wait until it is done.
void init_curl_once() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct EasyDeleter {
  void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistDeleter {
  void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;
using HeaderList = std::unique_ptr<curl_slist, SlistDeleter>;

// Folds only ASCII letters and ignores the locale, so header names and schemes compare alike on
// every system.
bool iequals_prefix(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  return std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(a) == lower(b);
  });
}

bool iequals(std::string_view a, std::string_view b) { return a.size() == b.size() && iequals_prefix(a, b); }

// The result is a view into the same text, so it lives only as long as that text does.
std::string_view trim(std::string_view text) {
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  return text;
}

// RFC 9110 token characters, for header names and the method.
bool is_token(std::string_view text) {
  if (text.empty()) return false;
  return std::all_of(text.begin(), text.end(), [](char c) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
  });
}

std::string describe_failure(std::string_view what, std::string_view url) {
  std::string text(what);
  if (!url.empty()) {
    text += " (url: ";
    text += url;
    text += ")";
  }
  return text;
}

// Everything the curl callbacks need, owned by the call.
struct Transfer {
  // Borrowed pointers: the handle, the request and both handlers belong to http_stream or its
  // caller and must outlive curl_easy_perform.
  CURL* handle = nullptr;
  const HttpRequest* request = nullptr;
  const HttpHeadHandler* on_head = nullptr;
  const HttpBodySink* on_chunk = nullptr;

  // The head being read; redirects and interim (1xx) heads pass through here too.
  std::optional<std::uint64_t> content_length;
  // Set by any Transfer-Encoding header, whatever its value. Like the two values beside it, it
  // describes only the head now being read.
  bool chunked = false;
  bool has_location = false;

  // Once true, the head is fixed and on_head is not called again. http_stream also uses it to tell
  // a Failure from a result with a body_error.
  bool final_head_seen = false;
  // Set when on_head or on_chunk returned false.
  bool abandoned = false;
  bool stopped = false;  // by the caller's should_stop
  HttpHead head;

  // Tells whether libcurl will go on to another address, so that this head is not the final one. A
  // 304 without Location is final, and with max_redirects at 0 so is every 3xx.
  bool follows(long code) const {
    return request->limits.max_redirects > 0 && code >= 300 && code < 400 && has_location;
  }

  // libcurl calls this once for each header line, status line and closing blank line included.
  // Returning anything but the line's size makes it abort the transfer.
  size_t header_line(std::string_view line) {
    // A status line opens a new head. Without the reset, the Content-Length of a 302 page would be
    // carried over to the 200 that follows it.
    if (iequals_prefix(line, "HTTP/")) {
      content_length.reset();
      chunked = false;
      has_location = false;
      return line.size();
    }
    if (trim(line).empty()) {
      end_of_head();
      return abandoned ? 0 : line.size();
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return line.size();
    const auto name = trim(line.substr(0, colon));
    const auto value = trim(line.substr(colon + 1));
    if (iequals(name, "Content-Length")) {
      std::uint64_t length = 0;
      const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), length);
      // Only a value that is a number from end to end counts. "12abc" or a number too large for 64
      // bits leaves the length unknown instead of wrong.
      if (ec == std::errc() && end == value.data() + value.size() && !value.empty()) content_length = length;
    } else if (iequals(name, "Transfer-Encoding")) {
      chunked = true;
    } else if (iequals(name, "Location")) {
      has_location = !value.empty();
    }
    return line.size();
  }

  void end_of_head() {
    long code = 0;
    curl_easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &code);
    // Skips interim answers such as 100, redirects that will be followed, and any blank header
    // line that comes after the final head.
    if (code < 200 || follows(code) || final_head_seen) return;
    final_head_seen = true;
    head.status = code;
    // With a transfer encoding, Content-Length does not give the size of the body, so it is left
    // unset.
    if (!chunked) head.content_length = content_length;
    char* url = nullptr;
    // The address after any redirects, which may differ from request.url.
    if (curl_easy_getinfo(handle, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url) head.url = url;
    // An empty handler counts as consent; http_fetch passes one.
    if (*on_head && !(*on_head)(head)) abandoned = true;
  }

  // Returning 0 for a piece that has bytes tells libcurl to stop; the abandoned flag then explains
  // the error code that comes of it.
  size_t body_piece(std::string_view piece) {
    if (abandoned) return 0;
    if (*on_chunk && !(*on_chunk)(piece)) {
      abandoned = true;
      return 0;
    }
    return piece.size();
  }
};

// libcurl takes plain function pointers, so these two pass the call on to the Transfer given as
// user data. The data has no terminating NUL, hence the explicit length.
size_t on_header_line(char* data, size_t size, size_t count, void* user) {
  return static_cast<Transfer*>(user)->header_line(std::string_view(data, size * count));
}

size_t on_body_piece(char* data, size_t size, size_t count, void* user) {
  return static_cast<Transfer*>(user)->body_piece(std::string_view(data, size * count));
}

// Checks what libcurl would otherwise send unchecked (it passes header lines through).
std::optional<std::string> check_request(const HttpRequest& request) {
  // libcurl would guess a scheme for "host/path" and look the host up.
  if (!iequals_prefix(request.url, "http://") && !iequals_prefix(request.url, "https://")) {
    return "only http and https URLs are allowed";
  }
  // The URL is handed over as a C string, so everything after a NUL would be dropped silently.
  if (request.url.find('\0') != std::string::npos) return "invalid URL: it holds a NUL";
  if (!is_token(request.method)) return "invalid request method";
  for (const auto& header : request.headers) {
    if (!is_token(header.name)) return "invalid header name";
    // A line break in a value would end the header and let the rest be sent as a header of its
    // own.
    if (!http_header_value_is_valid(header.value)) {
      return "invalid value for header " + header.name + ": it holds a control character";
    }
  }
  return std::nullopt;
}

bool has_header(const HttpRequest& request, std::string_view name) {
  return std::any_of(request.headers.begin(), request.headers.end(),
                     [&](const HttpHeader& header) { return iequals(header.name, name); });
}

// curl_slist_append copies the line and returns the new head of the list, or null with the old
// list intact. So list stays valid after a failed append, and the owner made at the end frees what
// was built.
Result<HeaderList> build_header_list(const HttpRequest& request) {
  curl_slist* list = nullptr;
  auto append = [&list](const std::string& line) {
    curl_slist* grown = curl_slist_append(list, line.c_str());
    if (!grown) return false;
    list = grown;
    return true;
  };
  bool ok = true;
  for (const auto& header : request.headers) {
    // "Name;" is libcurl's way of sending a header with an empty value.
    ok = ok && append(header.value.empty() ? header.name + ";" : header.name + ": " + header.value);
  }
  // Headers libcurl would add on its own but that nobody asked for.
  ok = ok && append("Expect:");
  // A name with a colon and no value removes a header that libcurl would set itself; for a body
  // that would be a form content type the caller did not name.
  if (request.body && !has_header(request, "Content-Type")) ok = ok && append("Content-Type:");
  HeaderList owned(list);
  if (!ok) return Failure{"out of memory while building the request"};
  return owned;
}

// Most pointers set here are kept, not copied: the header list, the transfer, the error buffer and
// the request body must all stay alive until the transfer ends.
CURLcode configure(CURL* handle, const HttpRequest& request, curl_slist* headers, Transfer& transfer,
                   char* error_buffer) {
  CURLcode rc = CURLE_OK;
  // Keeps the first error; later options are still set but cannot hide it.
  auto set = [&rc](CURLcode result) {
    if (rc == CURLE_OK) rc = result;
  };
  const auto& limits = request.limits;
  set(curl_easy_setopt(handle, CURLOPT_ERRORBUFFER, error_buffer));
  set(curl_easy_setopt(handle, CURLOPT_NOSIGNAL, 1L));
  set(curl_easy_setopt(handle, CURLOPT_URL, request.url.c_str()));
  set(curl_easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https"));
  set(curl_easy_setopt(handle, CURLOPT_PATH_AS_IS, 1L));
  set(curl_easy_setopt(handle, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)));
  set(curl_easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L));
  set(curl_easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L));
  set(curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, limits.max_redirects > 0 ? 1L : 0L));
  set(curl_easy_setopt(handle, CURLOPT_MAXREDIRS, static_cast<long>(std::max(limits.max_redirects, 0))));
  set(curl_easy_setopt(handle, CURLOPT_UNRESTRICTED_AUTH, 0L));
  // A proxy's CONNECT answer must not be taken for the server's head.
  set(curl_easy_setopt(handle, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L));
  set(curl_easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(limits.connect_timeout.count())));
  set(curl_easy_setopt(handle, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes));
  set(curl_easy_setopt(handle, CURLOPT_LOW_SPEED_TIME, static_cast<long>(limits.low_speed_time.count())));
  set(curl_easy_setopt(handle, CURLOPT_HTTPHEADER, headers));
  set(curl_easy_setopt(handle, CURLOPT_HEADERFUNCTION, on_header_line));
  set(curl_easy_setopt(handle, CURLOPT_HEADERDATA, &transfer));
  set(curl_easy_setopt(handle, CURLOPT_WRITEFUNCTION, on_body_piece));
  set(curl_easy_setopt(handle, CURLOPT_WRITEDATA, &transfer));

  // HEAD needs CURLOPT_NOBODY, or libcurl would wait for a body that never comes. Methods such as
  // PUT or DELETE only replace the word in the request line.
  if (request.method == "POST") {
    set(curl_easy_setopt(handle, CURLOPT_POST, 1L));
  } else if (request.method == "HEAD") {
    set(curl_easy_setopt(handle, CURLOPT_NOBODY, 1L));
  } else if (request.method != "GET") {
    set(curl_easy_setopt(handle, CURLOPT_CUSTOMREQUEST, request.method.c_str()));
  }
  // A POST without a body still gets an empty one here; otherwise libcurl would ask its read
  // callback for data, which by default reads standard input. The explicit size lets a body hold
  // NUL bytes.
  if (request.body || request.method == "POST") {
    // The request outlives the transfer, so libcurl may read the body where it lies.
    static const char kEmpty[] = "";
    const char* data = request.body ? request.body->data() : kEmpty;
    const auto size = static_cast<curl_off_t>(request.body ? request.body->size() : 0);
    set(curl_easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, size));
    set(curl_easy_setopt(handle, CURLOPT_POSTFIELDS, data));
  }
  return rc;
}

// Installed only when should_stop is set, so it can be called without a test. A nonzero return
// aborts the transfer, and stopped records that the caller wanted it.
int on_progress(void* data, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto& transfer = *static_cast<Transfer*>(data);
  if (!transfer.request->limits.should_stop()) return 0;
  transfer.stopped = true;
  return 1;
}

// The buffer holds the more detailed text but may be left empty for some errors, so the general
// text for the code stands in.
std::string curl_failure_text(CURLcode code, const char* error_buffer) {
  return error_buffer[0] != '\0' ? std::string(error_buffer) : std::string(curl_easy_strerror(code));
}

}  // namespace

// Tab and bytes from 0x80 up are allowed, so UTF-8 text passes; an empty value is valid too.
bool http_header_value_is_valid(std::string_view value) {
  return std::none_of(value.begin(), value.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return (byte < 0x20 && byte != '\t') || byte == 0x7f;
  });
}

// Returns a Failure only when no final head arrived. After that the result holds the head, and a
// cut-off body shows in body_error, so a caller has to check both. An HTTP status such as 404 is
// not an error here.
Result<HttpStreamResult> http_stream(const HttpRequest& request, const HttpHeadHandler& on_head,
                                     const HttpBodySink& on_chunk) {
  if (auto problem = check_request(request)) return Failure{describe_failure(*problem, request.url)};

  init_curl_once();
  EasyHandle handle(curl_easy_init());
  if (!handle) return Failure{describe_failure("could not set up the HTTP client", request.url)};
  auto headers = build_header_list(request);
  if (!headers) return Failure{describe_failure(headers.error(), request.url)};

  Transfer transfer;
  transfer.handle = handle.get();
  transfer.request = &request;
  transfer.on_head = &on_head;
  transfer.on_chunk = &on_chunk;
  // Starts zeroed because curl_failure_text takes an empty first byte to mean that libcurl wrote
  // no text.
  char error_buffer[CURL_ERROR_SIZE] = {};

  if (const CURLcode rc = configure(handle.get(), request, headers->get(), transfer, error_buffer); rc != CURLE_OK) {
    return Failure{describe_failure(std::string("could not set up the HTTP client: ") + curl_easy_strerror(rc),
                                    request.url)};
  }
  // The progress callback is off by default and needs NOPROGRESS set to 0 to run at all.
  if (request.limits.should_stop) {
    curl_easy_setopt(handle.get(), CURLOPT_XFERINFOFUNCTION, on_progress);
    curl_easy_setopt(handle.get(), CURLOPT_XFERINFODATA, &transfer);
    curl_easy_setopt(handle.get(), CURLOPT_NOPROGRESS, 0L);
  }
  const CURLcode rc = curl_easy_perform(handle.get());
  constexpr const char* kStopped = "the transfer was stopped by its caller";

  if (!transfer.final_head_seen) {
    if (rc == CURLE_OK) {
      // Only possible for a 3xx without a usable Location when following; treat it as final.
      transfer.end_of_head();
    } else {
      // After a redirect the failing address may be a later one, so the effective URL is named
      // when libcurl knows it.
      char* url = nullptr;
      curl_easy_getinfo(handle.get(), CURLINFO_EFFECTIVE_URL, &url);
      return Failure{describe_failure(transfer.stopped ? kStopped : curl_failure_text(rc, error_buffer),
                                      url ? url : request.url)};
    }
  }

  HttpStreamResult result;
  result.head = transfer.head;
  result.abandoned_by_caller = transfer.abandoned || transfer.stopped;
  // The caller's own reasons come first: stopping or abandoning also makes rc an error, and its
  // text would blame the transfer.
  if (transfer.stopped) {
    result.body_error = kStopped;
  } else if (transfer.abandoned) {
    result.body_error = "the transfer was abandoned by its receiver";
  } else if (rc != CURLE_OK) {
    result.body_error = describe_failure(curl_failure_text(rc, error_buffer), transfer.head.url);
  }
  return result;
}

// Going over the limit is not a Failure: the response comes back with its head, the bytes
// collected so far and a body_error.
Result<HttpResponse> http_fetch(const HttpRequest& request, std::size_t max_body_bytes) {
  HttpResponse response;
  bool too_large = false;
  auto collect = [&](std::string_view piece) {
    // Compares with the room left instead of adding sizes, so the sum cannot overflow. With a
    // limit of 10 and 8 bytes held, a piece of 3 exceeds the 2 left and is refused whole; the body
    // stays at 8.
    if (piece.size() > max_body_bytes - response.body.size()) {
      too_large = true;
      return false;
    }
    response.body.append(piece);
    return true;
  };
  auto streamed = http_stream(request, HttpHeadHandler(), collect);
  if (!streamed) return streamed.failure();
  response.head = std::move(streamed->head);
  // Replaces the general "abandoned" text, which this function's own sink caused, with the real
  // reason.
  if (too_large) {
    response.body_error = describe_failure(
        "the response body is larger than " + std::to_string(max_body_bytes) + " bytes", response.head.url);
  } else {
    response.body_error = std::move(streamed->body_error);
  }
  return response;
}

}  // namespace tessaloom
