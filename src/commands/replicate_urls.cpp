/*
 * Builds the request URLs by appending a fixed path to the API base, with each caller-supplied
 * value percent-encoded on the way in. The base itself is copied as it stands; since the paths
 * start with a slash, a base ending in one would give two.
 */
#include "commands/replicate_urls.hpp"

namespace tessaloom {
namespace {

// Spelled out as ASCII ranges so the locale has no say: bytes from 0x80 up are never kept.
bool is_ascii_alphanumeric(unsigned char byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') || (byte >= '0' && byte <= '9');
}

template <class KeepsByte>
std::string percent_encode(std::string_view text, KeepsByte keeps) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (const char c : text) {
    // Plain char may be signed, and a negative value would index outside kHex. As unsigned, the
    // byte C3 splits into 12 and 3 and comes out as "%C3".
    const auto byte = static_cast<unsigned char>(c);
    if (keeps(byte)) {
      out.push_back(c);
    } else {
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
  return out;
}

// The parts are often views of temporary strings that die when the caller's full expression ends,
// so they are copied into url here and must not be kept.
std::string join(std::string_view base, std::initializer_list<std::string_view> parts) {
  std::string url(base);
  for (const auto part : parts) url += part;
  return url;
}

}  // namespace

std::string encode_path_piece(std::string_view piece) {
  // A piece that is only dots would read as a dot segment and climb out of its place.
  if (piece == ".") return "%2E";
  // Only these two whole pieces are special: "v1.2" and "..." pass through unchanged, because a
  // dot is otherwise a kept byte.
  if (piece == "..") return "%2E%2E";
  return percent_encode(piece, [](unsigned char byte) {
    return is_ascii_alphanumeric(byte) || byte == '-' || byte == '.' || byte == '_' || byte == '~';
  });
}

// Stricter than a path piece, as "-", ".", "_" and "~" are encoded too: "a-b c" becomes
// "a%2Db%20c". "&" and "=" are also encoded, so the value cannot start another parameter.
std::string encode_query_value(std::string_view value) { return percent_encode(value, is_ascii_alphanumeric); }

std::string replicate_model_predictions_url(std::string_view base, std::string_view owner, std::string_view name) {
  return join(base, {"/models/", encode_path_piece(owner), "/", encode_path_piece(name), "/predictions"});
}

std::string replicate_predictions_url(std::string_view base) { return join(base, {"/predictions"}); }

std::string replicate_prediction_url(std::string_view base, std::string_view prediction_id) {
  return join(base, {"/predictions/", encode_path_piece(prediction_id)});
}

std::string replicate_model_url(std::string_view base, std::string_view owner, std::string_view name) {
  return join(base, {"/models/", encode_path_piece(owner), "/", encode_path_piece(name)});
}

// The version is one more path segment here, whereas creating a prediction sends it in the body.
std::string replicate_model_version_url(std::string_view base, std::string_view owner, std::string_view name,
                                        std::string_view version_id) {
  return join(base, {"/models/", encode_path_piece(owner), "/", encode_path_piece(name), "/versions/",
                     encode_path_piece(version_id)});
}

std::string replicate_collection_url(std::string_view base, std::string_view slug) {
  return join(base, {"/collections/", encode_path_piece(slug)});
}

std::string replicate_search_url(std::string_view base, std::string_view query) {
  return join(base, {"/search?query=", encode_query_value(query)});
}

}  // namespace tessaloom
