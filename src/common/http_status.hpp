#pragma once
// Reason phrases of HTTP status codes, taken from the code alone (never from a server's
// status line), for texts such as "404 Not Found".

#include <string>
#include <string_view>

namespace tessaloom {

// The registered phrase of `code`, or "<unknown status code>" when it has none.
std::string_view http_reason_phrase(long code);

// The code, one space and its phrase: "404 Not Found", "599 <unknown status code>".
std::string http_status_text(long code);

}  // namespace tessaloom
