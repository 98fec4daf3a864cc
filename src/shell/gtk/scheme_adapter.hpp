#pragma once
// WebKit's URI-scheme requests and the shell's pure scheme handlers: the adapter only
// translates a request into a SchemeRequest and a SchemeResponse into WebKit's answer.

#include <webkit2/webkit2.h>

#include "shell/uri_scheme.hpp"

namespace tessaloom::shell::gtk {

SchemeRequest scheme_request_of(WebKitURISchemeRequest* request);

// Answers the request with the response's status, headers and body (main thread only).
void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse response);

// Answers the request with "Not Found" as a load error.
void fail_scheme_request(WebKitURISchemeRequest* request);

}  // namespace tessaloom::shell::gtk
