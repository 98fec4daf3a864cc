/*
 * Answers one local-file request through a chain of checks, each of which can end it with its own
 * status: method, origin, decoding, "..", existence, scope and file kind. The scope check, the
 * open and the content type all use the canonical path rather than the text of the request. A
 * usable Range header then narrows the part that is read, and nothing is kept between calls.
 */
#include "shell/asset_protocol.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "common/app_origin.hpp"
#include "common/mime_types.hpp"
#include "common/percent_decoding.hpp"
#include "shell/permissions/checked_file.hpp"
#include "shell/permissions/permission_model.hpp"

namespace tessaloom {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAssetOrigin = "asset://localhost";

AssetResponse plain(int status, std::string text) {
  return AssetResponse{status, "text/plain; charset=utf-8", std::move(text), {}};
}

// Compares whole components, so "/a/../b" matches while "/a..b" and "/.../b" do not.
bool has_dot_dot_component(std::string_view path) {
  std::size_t start = 0;
  while (start <= path.size()) {
    const auto slash = path.find('/', start);
    const auto end = slash == std::string_view::npos ? path.size() : slash;
    if (path.substr(start, end - start) == "..") return true;
    if (slash == std::string_view::npos) break;
    start = slash + 1;
  }
  return false;
}

// Accepts digits alone: a sign, a trailing character as in "12x" or a value beyond 64 bits gives
// nullopt.
std::optional<std::uint64_t> parse_number(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

}  // namespace

// For a size of 1000, "bytes=0-99" gives {0, 99}, "bytes=900-" and "bytes=-100" both give {900,
// 999}, "bytes=0-5000" is cut to {0, 999}, and "bytes=1000-" gives {1000, 1000}, the unsatisfiable
// mark.
std::optional<ByteRange> parse_single_byte_range(std::string_view header, std::uint64_t size) {
  header = trim(header);
  constexpr std::string_view unit = "bytes=";
  if (header.size() < unit.size()) return std::nullopt;
  for (std::size_t i = 0; i < unit.size(); ++i) {
    if (std::tolower(static_cast<unsigned char>(header[i])) != unit[i]) return std::nullopt;
  }
  const std::string_view spec = trim(header.substr(unit.size()));
  if (spec.find(',') != std::string_view::npos) return std::nullopt;
  const auto dash = spec.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  const std::string_view first_text = trim(spec.substr(0, dash)), last_text = trim(spec.substr(dash + 1));
  const ByteRange unsatisfiable{size, size};

  if (first_text.empty()) {  // suffix: the last n bytes
    const auto count = parse_number(last_text);
    if (!count) return std::nullopt;
    // Must come before the subtraction below: with size 0, size - 1 would wrap round to the
    // largest 64-bit value.
    if (*count == 0 || size == 0) return unsatisfiable;
    // A suffix longer than the file means the whole file: 100 bytes asked of 50 gives {0, 49}.
    return ByteRange{size - std::min(*count, size), size - 1};
  }
  const auto first = parse_number(first_text);
  if (!first) return std::nullopt;
  std::uint64_t last = size == 0 ? 0 : size - 1;
  if (!last_text.empty()) {
    const auto given = parse_number(last_text);
    // Tests the end as given, before it is cut to the size. Of 1000 bytes, "bytes=2000-3000"
    // passes here and ends as unsatisfiable, while "bytes=9-5" counts as malformed and is ignored.
    if (!given || *given < *first) return std::nullopt;
    last = std::min(*given, last);
  }
  if (*first >= size) return unsatisfiable;
  return ByteRange{*first, last};
}

AssetResponse serve_asset_request(const AssetRequest& request, const std::vector<std::string>& scope_patterns,
                                  const PathVariableResolver& variables, const ExtraFolderCheck& extra_folder) {
  if (request.method != "GET" && request.method != "HEAD") return plain(405, "Method Not Allowed");
  std::string_view uri = request.uri;
  if (!uri.starts_with(kAssetOrigin) || uri.size() == kAssetOrigin.size() || uri[kAssetOrigin.size()] != '/')
    return plain(403, "Forbidden");
  std::string_view encoded = uri.substr(kAssetOrigin.size());
  // The query and fragment are cut before decoding, so a "%3F" or "%23" in a file name survives as
  // part of the name.
  encoded = encoded.substr(0, encoded.find_first_of("?#"));
  const auto decoded = percent_decode_strict(encoded);
  // A decoded NUL is refused because a C path call would end the name there.
  if (!decoded || decoded->find('\0') != std::string::npos) return plain(400, "Bad Request");
  // "/%2Fhome%2Fx.png" decodes to "//home/x.png"; repeated slashes name the same path.
  if (has_dot_dot_component(*decoded)) return plain(403, "Forbidden");

  const auto canonical = canonical_existing_path(fs::path(*decoded));
  if (!canonical) return plain(404, "Not Found");
  Scope scope;
  for (const auto& pattern : scope_patterns) scope.allow.push_back(Json{{"path", pattern}});
  // An empty extra_folder counts as false, so without one the patterns alone decide.
  if (!path_scope_allows(scope, *canonical, variables) && !(extra_folder && extra_folder(*canonical)))
    return plain(403, "Forbidden");

  auto file = CheckedFile::open(*canonical);
  if (!file || !file->is_regular()) return plain(404, "Not Found");
  // Taken from the opened file once; the range, the Content-Range text and the read all use this
  // number.
  const std::uint64_t size = file->size();

  AssetResponse response{200, std::string(asset_mime_type(canonical->native())), {}, {}};
  response.headers.emplace_back("Accept-Ranges", "bytes");
  response.headers.emplace_back("Access-Control-Allow-Origin", std::string(kAppOrigin));
  std::uint64_t offset = 0, length = size;
  if (request.range) {
    if (const auto range = parse_single_byte_range(*request.range, size)) {
      // Catches the {size, size} mark from parse_single_byte_range.
      if (range->first >= size) {
        AssetResponse refused = plain(416, "Range Not Satisfiable");
        refused.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return refused;
      }
      offset = range->first;
      // Both ends are inclusive, hence the + 1. "bytes=0-" on 20000000 bytes is cut to 8388608,
      // and the header below reads "bytes 0-8388607/20000000".
      length = std::min(range->last - range->first + 1, kMaxAssetRangeBytes);
      response.status = 206;
      response.headers.emplace_back("Content-Range", "bytes " + std::to_string(offset) + "-" +
                                                         std::to_string(offset + length - 1) + "/" +
                                                         std::to_string(size));
    }
  }
  // The body stays empty here, so the length that a GET would carry is stated explicitly, after
  // range and cap.
  if (request.method == "HEAD") {
    response.headers.emplace_back("Content-Length", std::to_string(length));
    return response;
  }
  // Without a usable range the cap does not apply, and length is still the whole file.
  auto body = file->read(offset, length);
  if (!body) return plain(500, "Could not read the file");
  response.body = std::move(*body);
  return response;
}

}  // namespace tessaloom
