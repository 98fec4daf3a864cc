/*
 * Parses JSON text strictly, writes it back compactly, and words values for failure messages.
 * Parsing screens the raw bytes first, then lets the library's SAX parser drive StrictBuilder,
 * which forwards events to the DOM builder and stops the parse by returning false. Writing walks
 * the tree with an explicit stack and sends strings, keys and numbers to helpers that append to
 * one output string. The describe functions are separate from the writers because their number and
 * escape formats differ, so a change to one side does not carry over to the other.
 */
#include "common/json.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <system_error>
#include <vector>

#include "common/unicode_display.hpp"
#include "common/utf8.hpp"

namespace tessaloom {
namespace {

// Builds the value with nlohmann's own DOM builder (iterative, later duplicate key wins) and
// adds what the library lacks: a nesting limit, and "-0" read as a float.
class StrictBuilder {
 public:
  using Dom = nlohmann::detail::json_sax_dom_parser<Json>;

  // The DOM builder fills root in place, so root must outlive this object. After a failed parse
  // root may hold a partial value and must not be used.
  StrictBuilder(Json& root, std::optional<int> max_depth) : dom_(root, false), max_depth_(max_depth) {}

  bool null() { return dom_.null(); }
  bool boolean(bool value) { return dom_.boolean(value); }
  bool number_integer(Json::number_integer_t value) {
    // Non-negative literals arrive as unsigned, so a signed zero can only be "-0": a float.
    if (value == 0) return dom_.number_float(-0.0, "-0");
    return dom_.number_integer(value);
  }
  bool number_unsigned(Json::number_unsigned_t value) { return dom_.number_unsigned(value); }
  bool number_float(Json::number_float_t value, const std::string& text) { return dom_.number_float(value, text); }
  bool string(std::string& value) { return dom_.string(value); }
  bool binary(Json::binary_t& value) { return dom_.binary(value); }
  bool start_object(std::size_t size) { return enter() && dom_.start_object(size); }
  bool key(std::string& value) { return dom_.key(value); }
  bool end_object() {
    --depth_;
    return dom_.end_object();
  }
  bool start_array(std::size_t size) { return enter() && dom_.start_array(size); }
  bool end_array() {
    --depth_;
    return dom_.end_array();
  }

  // A template because the parser passes different exception types here, for instance one for bad
  // syntax and another for a number too large for a double.
  template <class Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    // Drop the library's "[json.exception.parse_error.101] " tag; keep position and cause.
    std::string_view what = error.what();
    if (auto tag_end = what.find("] "); !what.empty() && what.front() == '[' && tag_end != std::string_view::npos) {
      what.remove_prefix(tag_end + 2);
    }
    message_ = std::string(what);
    return false;
  }

  const std::string& message() const { return message_; }

 private:
  // Runs before the DOM builder sees the container, so one that is too deep is never added. With a
  // limit of 2, "[[" passes and the third "[" makes depth_ 3 and stops the parse. The parser does
  // not call parse_error after such a stop, so the message set here survives.
  bool enter() {
    ++depth_;
    if (max_depth_ && depth_ > *max_depth_) {
      message_ = "recursion limit exceeded";
      return false;
    }
    return true;
  }

  Dom dom_;
  std::optional<int> max_depth_;
  int depth_ = 0;
  std::string message_;
};

constexpr char kHexDigits[] = "0123456789abcdef";

// Copies unescaped stretches in one go: run_start marks the first byte not yet written, and flush
// writes up to the byte that needs an escape. For a"b, the quote at index 1 flushes "a", appends
// the escape and sets run_start to 2; the last flush writes "b".
void append_escaped(std::string& out, std::string_view text) {
  out.push_back('"');
  std::size_t i = 0;
  std::size_t run_start = 0;
  auto flush = [&](std::size_t end) { out.append(text.data() + run_start, end - run_start); };
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x20 && byte != '"' && byte != '\\' && byte < 0x80) {
      ++i;
      continue;
    }
    if (byte >= 0x80) {
      std::size_t length = utf8_sequence_length(text, i);
      if (length > 0) {
        i += length;
        continue;
      }
      // Not UTF-8: the writer must not fail, so the broken unit becomes U+FFFD.
      flush(i);
      out.append("\xEF\xBF\xBD");
      // The loop moves on only by this length, so it has to be at least 1.
      i += utf8_invalid_length(text, i);
      run_start = i;
      continue;
    }
    flush(i);
    switch (byte) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\b': out.append("\\b"); break;
      case '\t': out.append("\\t"); break;
      case '\n': out.append("\\n"); break;
      case '\f': out.append("\\f"); break;
      case '\r': out.append("\\r"); break;
      default: {
        const char escape[] = {'\\', 'u', '0', '0', kHexDigits[byte >> 4], kHexDigits[byte & 0xF]};
        out.append(escape, sizeof escape);
      }
    }
    ++i;
    run_start = i;
  }
  flush(i);
  out.push_back('"');
}

// The error can be ignored: the longest 64-bit values, signed or unsigned, take 20 characters and
// fit the buffer.
template <class Integer>
void append_integer(std::string& out, Integer value) {
  char buffer[24];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  (void)error;
  out.append(buffer, end);
}

// Shortest text that reads back as the same double; whole numbers keep a ".0" so that they
// read back as floats.
void append_json_float(std::string& out, double value) {
  char buffer[32];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  // Finite output consists of digits, signs, "." and "e", so an "n" or "i" can only come from
  // "nan" or "inf".
  if (error != std::errc() || text.find_first_of("ni") != std::string_view::npos) {
    out.append("null");  // NaN and infinity have no JSON form; the parser never makes them
    return;
  }
  out.append(text);
  // 5.0 prints as "5" and becomes "5.0", while "1e+22" already reads back as a float and is left
  // alone.
  if (text.find_first_of(".e") == std::string_view::npos) out.append(".0");
}

void append_scalar(std::string& out, const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: out.append("null"); break;
    case Json::value_t::boolean: out.append(value.get<bool>() ? "true" : "false"); break;
    case Json::value_t::number_unsigned: append_integer(out, value.get<std::uint64_t>()); break;
    case Json::value_t::number_integer: append_integer(out, value.get<std::int64_t>()); break;
    case Json::value_t::number_float: append_json_float(out, value.get<double>()); break;
    case Json::value_t::string: append_escaped(out, value.get_ref<const std::string&>()); break;
    default: out.append("null"); break;  // binary and discarded: never produced by parsing
  }
}

// Iterative, so that a deeply nested value cannot exhaust the stack.
void append_json(std::string& out, const Json& root) {
  // Holds a pointer and an iterator into the tree being written, so the tree must not change
  // during the walk.
  struct Frame {
    const Json* container;
    Json::const_iterator next;
  };
  std::vector<Frame> stack;
  auto open = [&](const Json& value) {
    if (value.is_object() || value.is_array()) {
      out.push_back(value.is_object() ? '{' : '[');
      stack.push_back({&value, value.cbegin()});
    } else {
      append_scalar(out, value);
    }
  };
  // A scalar root is written at once and leaves the stack empty, so the loop is skipped.
  open(root);
  while (!stack.empty()) {
    Frame& frame = stack.back();
    if (frame.next == frame.container->cend()) {
      out.push_back(frame.container->is_object() ? '}' : ']');
      stack.pop_back();
      continue;
    }
    if (frame.next != frame.container->cbegin()) out.push_back(',');
    // Advance before opening the child, so that this container resumes at the next member once the
    // child's frame is popped.
    auto current = frame.next++;
    if (frame.container->is_object()) {
      append_escaped(out, current.key());
      out.push_back(':');
    }
    open(*current);  // may reallocate the stack: `frame` is not used after this
  }
}

// Floats as a failure text shows them: shortest round-trip digits, positional for decimal
// exponents -5 to 15 (whole numbers with ".0"), otherwise d.ddde±x.
std::string describe_float(double value) {
  if (value != value) return "NaN";
  // Zero compares equal to -0.0, so only the sign bit tells them apart.
  if (value == 0) return std::signbit(value) ? "-0.0" : "0.0";
  std::string out;
  if (value < 0) {
    out.push_back('-');
    value = -value;
  }
  if (value == std::numeric_limits<double>::infinity()) return out + "inf";

  char buffer[40];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  (void)error;
  std::string_view text(buffer, static_cast<std::size_t>(end - buffer));
  auto e = text.find('e');
  std::string digits;
  for (char c : text.substr(0, e)) {
    if (c != '.') digits.push_back(c);
  }
  int exponent = 0;
  // from_chars accepts a leading "-" but not "+", so the plus sign is stepped over.
  std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);

  // The digits stand for d.ddd times ten to the exponent. 0.00015 has digits "15" and exponent -4,
  // giving "0." + "000" + "15"; 1500 has "15" and 3, giving "15" + "00" + ".0"; 12.5 has "125" and
  // 1, giving "12" + "." + "5".
  if (exponent >= -5 && exponent <= 15) {
    if (exponent < 0) {
      out.append("0.");
      out.append(static_cast<std::size_t>(-exponent - 1), '0');
      out.append(digits);
    } else if (static_cast<int>(digits.size()) <= exponent + 1) {
      out.append(digits);
      out.append(static_cast<std::size_t>(exponent + 1) - digits.size(), '0');
      out.append(".0");
    } else {
      out.append(digits, 0, static_cast<std::size_t>(exponent + 1));
      out.push_back('.');
      out.append(digits, static_cast<std::size_t>(exponent + 1));
    }
    return out;
  }
  out.push_back(digits[0]);
  if (digits.size() > 1) {
    out.push_back('.');
    out.append(digits, 1);
  }
  // The exponent is printed without the zero padding of to_chars: 1.5e-07 becomes "1.5e-7".
  out.append(exponent < 0 ? "e-" : "e+");
  out.append(std::to_string(exponent < 0 ? -exponent : exponent));
  return out;
}

void append_code_point_escape(std::string& out, char32_t code_point) {
  char buffer[8];
  auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<std::uint32_t>(code_point), 16);
  (void)error;
  out.append("\\u{");
  out.append(buffer, end);
  out.push_back('}');
}

// A string as a failure text shows it: quoted, with \t \r \n \0 \" \\ and \u{..} for every
// other control, non-printable or combining character.
std::string describe_string(std::string_view text) {
  std::string out = "string \"";
  std::size_t i = 0;
  while (i < text.size()) {
    auto byte = static_cast<unsigned char>(text[i]);
    char32_t code_point = byte;
    std::size_t length = 1;
    // For ASCII the byte is already the code point. Longer sequences are decoded for the switch
    // below, but a printable one is copied as its original bytes.
    if (byte >= 0x80) {
      length = utf8_sequence_length(text, i);
      if (length == 0) {
        out.append("\xEF\xBF\xBD");
        i += utf8_invalid_length(text, i);
        continue;
      }
      code_point = utf8_decode(text.substr(i, length));
    }
    switch (code_point) {
      case '"': out.append("\\\""); break;
      case '\\': out.append("\\\\"); break;
      case '\t': out.append("\\t"); break;
      case '\r': out.append("\\r"); break;
      case '\n': out.append("\\n"); break;
      case U'\0': out.append("\\0"); break;
      default:
        if (shown_escaped(code_point)) {
          append_code_point_escape(out, code_point);
        } else {
          out.append(text.data() + i, length);
        }
    }
    i += length;
  }
  out.push_back('"');
  return out;
}

}  // namespace

Result<Json> parse_json_strict(std::string_view text, std::optional<int> max_depth) {
  // The library would silently skip this mark, so it has to be refused before parsing.
  if (text.size() >= 3 && std::memcmp(text.data(), "\xEF\xBB\xBF", 3) == 0) {
    return Failure{"a byte-order mark is not allowed before JSON text"};
  }
  // The library reads a raw NUL as the end of the input; in JSON text it is always an error.
  if (text.find('\0') != std::string_view::npos) return Failure{"a NUL byte is not allowed in JSON text"};
  Json root;
  StrictBuilder builder(root, max_depth);
  bool ok = false;
  try {
    // The last two arguments are strict, which rejects anything but white space after the value,
    // and ignore_comments, which is off so that comments are errors.
    ok = Json::sax_parse(text.begin(), text.end(), &builder, Json::input_format_t::json, true, false);
  } catch (const std::exception& error) {
    return Failure{error.what()};
  }
  // Both the nesting limit and the library's own errors leave their text in the builder; the fixed
  // wording covers a stop that left none.
  if (!ok) return Failure{builder.message().empty() ? "invalid JSON" : builder.message()};
  return root;
}

std::string write_json(const Json& value) {
  std::string out;
  append_json(out, value);
  return out;
}

std::string json_quote(std::string_view text) {
  std::string out;
  // Room for the two quotes; exact when nothing needs escaping, otherwise the string grows.
  out.reserve(text.size() + 2);
  append_escaped(out, text);
  return out;
}

void append_json_quoted(std::string& out, std::string_view text) { append_escaped(out, text); }

void append_json_value(std::string& out, const Json& value) { append_json(out, value); }

// Scalars are named with their value, containers by kind alone, so a large array or object does
// not swell a failure message.
std::string describe_json_value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::null: return "null";
    case Json::value_t::boolean: return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Json::value_t::number_unsigned: return "integer `" + std::to_string(value.get<std::uint64_t>()) + "`";
    case Json::value_t::number_integer: return "integer `" + std::to_string(value.get<std::int64_t>()) + "`";
    case Json::value_t::number_float: return "floating point `" + describe_float(value.get<double>()) + "`";
    case Json::value_t::string: return describe_string(value.get_ref<const std::string&>());
    case Json::value_t::array: return "sequence";
    case Json::value_t::object: return "map";
    case Json::value_t::binary: return "byte array";
    case Json::value_t::discarded: return "discarded value";
  }
  return "unknown value";
}

}  // namespace tessaloom
