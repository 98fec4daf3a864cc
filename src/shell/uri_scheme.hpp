#pragma once
// A custom URI scheme as plain data: a request in, a response out. The shell's WebKit adapter
// turns these into the web view's scheme requests, so handlers are tested without a window.

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace tessaloom::shell {

struct SchemeRequest {
  std::string uri;
  std::string method;
  std::string path;  // as it stands in the URI (still percent-encoded)
  std::vector<std::pair<std::string, std::string>> headers;
};

struct SchemeResponse {
  int status = 200;
  std::string content_type;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

// Called on a worker thread, never on the main thread, so it may read files.
using SchemeHandler = std::function<SchemeResponse(const SchemeRequest&)>;

struct AppContext;

// The local-file protocol "asset" (asset://localhost/<percent-encoded absolute path>), limited
// to the configuration's asset scope.
SchemeHandler make_asset_protocol_handler(const AppContext& context);

}  // namespace tessaloom::shell
