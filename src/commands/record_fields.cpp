/*
 * Builds two failure texts for record decoding: an empty array for a one-field record R gives
 * "invalid length 0, expected struct R with 1 element".
 */
#include "commands/record_fields.hpp"

namespace tessaloom::record_detail {

Failure invalid_type(const Json& value, std::string_view expected) {
  return Failure{"invalid type: " + describe_json_value(value) + ", expected " + std::string(expected)};
}

Failure invalid_length(std::size_t count, std::string_view expected) {
  return Failure{"invalid length " + std::to_string(count) + ", expected " + std::string(expected)};
}

}  // namespace tessaloom::record_detail
