#pragma once
// The JSON rules the back end shares. Values are nlohmann::json: std::map objects keep their
// keys in ascending byte order (the later of two equal keys wins while parsing), and numbers
// are unsigned 64-bit, signed 64-bit or double.

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

#include "common/result.hpp"

namespace tessaloom {

using Json = nlohmann::json;

// Nesting limit where a rule sets one (IPC arguments, the model service's bodies).
inline constexpr int kJsonMaxDepth = 127;

// Strict RFC 8259: no byte-order mark, nothing but white space after the value, well-formed
// UTF-8, finite numbers; "-0" is held as the float -0.0. With a max_depth, a value nested
// deeper than that many arrays/objects is refused. Give a max_depth for outside input: copying
// or comparing a Json recurses, so unbounded nesting is only safe to parse and write.
Result<Json> parse_json_strict(std::string_view text, std::optional<int> max_depth = std::nullopt);

// Compact writing: no white space, object members in key order, non-ASCII as UTF-8,
// "/" unescaped, control characters as \b \t \n \f \r or \u00xx.
std::string write_json(const Json& value);

// A JSON string literal with the escapes of write_json. Text that is not UTF-8 never fails:
// each ill-formed sequence is written as U+FFFD.
std::string json_quote(std::string_view text);

// Appending forms of json_quote and write_json, for writers that build one text.
void append_json_quoted(std::string& out, std::string_view text);
void append_json_value(std::string& out, const Json& value);

// "integer `5`", "floating point `1e+16`", "string \"a\\\"b\"", "sequence", "map", ...:
// how a decoding failure names the value it met.
std::string describe_json_value(const Json& value);

}  // namespace tessaloom
