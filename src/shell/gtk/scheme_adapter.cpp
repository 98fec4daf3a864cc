/*
 * Copies what WebKit knows of a request into plain data that can leave the main thread, and builds
 * WebKit's reply from a finished response. A handler runs between the two, and a request ends
 * either with finish_scheme_request or with fail_scheme_request.
 */
#include "shell/gtk/scheme_adapter.hpp"

#include <libsoup/soup.h>

#include <string>

#include "shell/gtk/g_owned.hpp"

namespace tessaloom::shell::gtk {

SchemeRequest scheme_request_of(WebKitURISchemeRequest* request) {
  SchemeRequest out;
  out.uri = webkit_uri_scheme_request_get_uri(request);
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  out.method = method != nullptr ? method : "GET";
  const char* path = webkit_uri_scheme_request_get_path(request);
  out.path = path != nullptr ? path : "";
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer list) {
          // Called once for each header line, so a name sent twice gives two entries, in the order
          // they came.
          static_cast<decltype(out.headers)*>(list)->emplace_back(name, value);
        },
        &out.headers);
  }
  return out;
}

void finish_scheme_request(WebKitURISchemeRequest* request, SchemeResponse response) {
  // The body moves to the heap and is not copied again: the bytes point into this string and
  // delete it with their last reference, which the stream may hold long after this function
  // returns.
  auto* body = new std::string(std::move(response.body));
  GBytesPtr bytes(g_bytes_new_with_free_func(body->data(), body->size(),
                                             [](gpointer b) { delete static_cast<std::string*>(b); }, body));
  auto stream = GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto reply = GObjectRef<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(g_bytes_get_size(bytes.get()))));
  webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status), nullptr);
  if (!response.content_type.empty())
    webkit_uri_scheme_response_set_content_type(reply.get(), response.content_type.c_str());
  // The header too, not only the response's type: the page's fetch() reads the headers.
  // The response takes the headers over.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  if (!response.content_type.empty())
    soup_message_headers_replace(headers, "Content-Type", response.content_type.c_str());
  // Replaces rather than appends: of two entries with one name the later wins, and a Content-Type
  // in this list wins over the one set above.
  for (const auto& [name, value] : response.headers)
    soup_message_headers_replace(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers);
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

void fail_scheme_request(WebKitURISchemeRequest* request) {
  GErrorPtr error(g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not Found"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

}  // namespace tessaloom::shell::gtk
