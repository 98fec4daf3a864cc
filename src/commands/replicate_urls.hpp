#pragma once
// The bridge's URLs: the API base setting followed by a path whose pieces each fill exactly
// one path segment.

#include <string>
#include <string_view>

namespace tessaloom {

// Every byte but an ASCII letter, digit, "-", ".", "_" or "~" as %XX (upper-case hex), so "/",
// "?", "#" and "%" stay inside the segment. A piece that is exactly "." or ".." goes out as
// "%2E" or "%2E%2E", so no server reads it as a dot segment.
std::string encode_path_piece(std::string_view piece);

// Every byte but an ASCII letter or digit as %XX: a space is "%20", never "+".
std::string encode_query_value(std::string_view value);

std::string replicate_model_predictions_url(std::string_view base, std::string_view owner, std::string_view name);
std::string replicate_predictions_url(std::string_view base);
std::string replicate_prediction_url(std::string_view base, std::string_view prediction_id);
std::string replicate_model_url(std::string_view base, std::string_view owner, std::string_view name);
std::string replicate_model_version_url(std::string_view base, std::string_view owner, std::string_view name,
                                        std::string_view version_id);
std::string replicate_collection_url(std::string_view base, std::string_view slug);
std::string replicate_search_url(std::string_view base, std::string_view query);

}  // namespace tessaloom
