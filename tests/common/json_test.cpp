/*
 * Fixes the exact behavior of the strict JSON parser, the compact writer, the string quoter and
 * the value describer. Texts are parsed and then inspected, written or described, and written
 * values are parsed again to show that nothing was lost. The parser refuses malformed text, while
 * the writer and quoter put replacement marks in place of bytes that are not UTF-8.
 */
#include "common/json.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using tessaloom::describe_json_value;
using tessaloom::Json;
using tessaloom::json_quote;
using tessaloom::kJsonMaxDepth;
using tessaloom::parse_json_strict;
using tessaloom::write_json;

namespace {

// A failed parse is recorded and a default Json returned, because a fatal gtest assertion cannot
// be used in a function that returns a value.
Json parse_ok(std::string_view text) {
  auto parsed = parse_json_strict(text);
  EXPECT_TRUE(parsed.ok()) << text << ": " << (parsed.ok() ? "" : parsed.error());
  return parsed.ok() ? parsed.value() : Json();
}

// Depth 3 gives "[[[]]]".
std::string nested_arrays(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

}  // namespace

TEST(ParseJsonStrict, RefusesWhatRfc8259Refuses) {
  // Among these are a byte order mark, a raw tab in a string, a UTF-8 lead byte without its
  // continuation, an encoded surrogate, a leading zero and a number too large for a double.
  for (std::string_view text : {"\xEF\xBB\xBF{}", "{} x", "{}{}", "1 2", "", "  ", "[1,]", "{\"a\":1,}", "'a'",
                                "\"a\tb\"", "\"\xC3\x28\"", "\"\xED\xA0\x80\"", "01", "1e400", "NaN"}) {
    EXPECT_FALSE(parse_json_strict(text).ok()) << text;
  }
  // A raw NUL is never white space, not even after the value.
  EXPECT_FALSE(parse_json_strict(std::string_view("[1]\0", 4)).ok());
  EXPECT_FALSE(parse_json_strict(std::string_view("[1,\0 2]", 7)).ok());
  // These four characters are all the white space that JSON allows around a value.
  EXPECT_TRUE(parse_json_strict(" \t\r\n{} \n").ok());
}

TEST(ParseJsonStrict, ObjectsKeepTheLaterDuplicateInKeyByteOrder) {
  // The key "a" comes with 2 and then with 6, and 6 stays. Keys sort by their UTF-8 bytes: "B" is
  // 0x42, "a" is 0x61, and the last key starts with 0xC3.
  Json value = parse_ok(R"({"b":1,"a":2,"ab":3,"B":4,"\u00e4":5,"a":6})");
  EXPECT_EQ(write_json(value), "{\"B\":4,\"a\":6,\"ab\":3,\"b\":1,\"\xC3\xA4\":5}");
}

TEST(ParseJsonStrict, NumbersTakeTheThreeForms) {
  // Whole numbers up to 2^64-1 are held as unsigned and negative ones down to -2^63 as signed; one
  // step past either end falls back to floating point.
  EXPECT_TRUE(parse_ok("18446744073709551615").is_number_unsigned());
  EXPECT_TRUE(parse_ok("18446744073709551616").is_number_float());
  EXPECT_TRUE(parse_ok("-9223372036854775808").is_number_integer());
  EXPECT_TRUE(parse_ok("-9223372036854775809").is_number_float());
  EXPECT_TRUE(parse_ok("0").is_number_unsigned());
  EXPECT_TRUE(parse_ok("1.0").is_number_float());
  EXPECT_TRUE(parse_ok("1e2").is_number_float());

  // An integer zero has no sign, so "-0" becomes a float to keep it, inside an array too.
  Json minus_zero = parse_ok("-0");
  ASSERT_TRUE(minus_zero.is_number_float());
  EXPECT_TRUE(std::signbit(minus_zero.get<double>()));
  EXPECT_TRUE(parse_ok("[-0]")[0].is_number_float());
}

TEST(ParseJsonStrict, NestingLimitCountsArraysAndObjects) {
  EXPECT_TRUE(parse_json_strict(nested_arrays(kJsonMaxDepth), kJsonMaxDepth).ok());
  EXPECT_FALSE(parse_json_strict(nested_arrays(kJsonMaxDepth + 1), kJsonMaxDepth).ok());

  // Even levels open an object and odd ones an array, so depth 3 would give {"k":[{"k":0}]}. The
  // closing loop runs backwards to match each opener. Both kinds share one count, and the number
  // inside adds no level.
  std::string balanced;
  for (int i = 0; i < kJsonMaxDepth; ++i) balanced += (i % 2 ? "[" : "{\"k\":");
  balanced += "0";
  for (int i = kJsonMaxDepth - 1; i >= 0; --i) balanced += (i % 2 ? "]" : "}");
  EXPECT_TRUE(parse_json_strict(balanced, kJsonMaxDepth).ok());
  EXPECT_FALSE(parse_json_strict("[" + balanced + "]", kJsonMaxDepth).ok());
}

TEST(ParseJsonStrict, VeryDeepInputNeitherCrashesTheParserNorTheWriter) {
  // Recursion without a limit could exhaust the stack here. The second text never closes, so the
  // limit has to act on the opening brackets.
  EXPECT_FALSE(parse_json_strict(nested_arrays(1'000'000), kJsonMaxDepth).ok());
  EXPECT_FALSE(parse_json_strict(std::string(1'000'000, '['), kJsonMaxDepth).ok());

  // With no depth argument 200,000 levels are accepted, so the writer has to cope with them as
  // well.
  auto unlimited = parse_json_strict(nested_arrays(200'000));
  ASSERT_TRUE(unlimited.ok());
  EXPECT_EQ(write_json(unlimited.value()), nested_arrays(200'000));
}

TEST(WriteJson, CompactWithTheReplyEscapes) {
  Json value = Json::object();
  // The slash, 0x7f and non-ASCII text are written as they are. Control characters below 0x20 are
  // escaped, with the short form where JSON has one.
  value["text"] = "q\"b\\s/\b\f\n\r\t\x01\x1f" "\x7f é 😀";
  // 2.0 keeps its ".0" so that it reads back as a float and not as an integer.
  value["list"] = {1, -2, 2.0, 0.1, 1e16, nullptr, true};
  EXPECT_EQ(write_json(value),
            "{\"list\":[1,-2,2.0,0.1,1e+16,null,true],"
            "\"text\":\"q\\\"b\\\\s/\\b\\f\\n\\r\\t\\u0001\\u001f\x7f \xC3\xA9 \xF0\x9F\x98\x80\"}");
}

TEST(WriteJson, FloatsReadBackToTheSameValue) {
  // The set includes the smallest positive and the largest finite double, and a whole number above
  // 2^53. The comparison is exact, so the writer may not drop a digit that matters.
  for (double number : {0.1, 1.0 / 3, 5e-324, 1.7976931348623157e308, -2.5, 123456789012345680.0}) {
    Json back = parse_ok(write_json(Json(number)));
    ASSERT_TRUE(back.is_number_float());
    EXPECT_EQ(back.get<double>(), number);
  }
}

TEST(WriteJson, EveryWellFormedTextReadsBackUnchanged) {
  std::string all_ascii;
  for (int c = 0; c < 0x80; ++c) all_ascii.push_back(static_cast<char>(c));
  // The second text holds the first and last code points of the two-, three- and four-byte UTF-8
  // forms. The third ends in a real backslash followed by u0041, which must not turn into "A".
  for (std::string text : {all_ascii, std::string("\xC2\x80\xDF\xBF\xE0\xA0\x80\xEF\xBF\xBF\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"),
                           std::string("\xE2\x80\xA8 \xEF\xBB\xBF \xC3\xA9\\u0041")}) {
    // The text serves as both key and value, so escaping is tested in both places.
    Json object{{text, text}};
    auto back = parse_json_strict(write_json(object));
    ASSERT_TRUE(back.ok()) << back.error();
    EXPECT_EQ(back.value(), object);
  }
}

TEST(WriteJson, TextThatIsNotUtf8IsReplacedNotThrown) {
  // The literals are split because "b" is a hex digit and would otherwise be read as part of the
  // escape.
  EXPECT_EQ(json_quote("a\xFF" "b"), "\"a\xEF\xBF\xBD" "b\"");
  EXPECT_EQ(json_quote("\xE2\x82"), "\"\xEF\xBF\xBD\"");  // one truncated sequence, one mark
  EXPECT_EQ(json_quote("\xED\xA0\x80"), "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");  // a surrogate
  // An overlong form is not a truncated sequence, so each of its two bytes gets its own mark.
  EXPECT_EQ(write_json(Json(std::string("\xC0\xAF"))), "\"\xEF\xBF\xBD\xEF\xBF\xBD\"");
  EXPECT_EQ(json_quote(""), "\"\"");
}

TEST(DescribeJsonValue, NamesEachKindAsFailureTextsShowIt) {
  struct Case {
    const char* json;
    const char* description;
  };
  const Case cases[] = {
      {"null", "null"},
      {"true", "boolean `true`"},
      {"false", "boolean `false`"},
      {"5", "integer `5`"},
      {"-7", "integer `-7`"},
      {"18446744073709551615", "integer `18446744073709551615`"},
      {"[1]", "sequence"},
      {"{}", "map"},
      {"1.5", "floating point `1.5`"},
      {"2.0", "floating point `2.0`"},
      {"1e16", "floating point `1e+16`"},
      {"1e15", "floating point `1000000000000000.0`"},
      {"123456.789", "floating point `123456.789`"},
      {"0.0001", "floating point `0.0001`"},
      {"0.00001", "floating point `0.00001`"},
      {"0.000001", "floating point `1e-6`"},
      {"1.5e-7", "floating point `1.5e-7`"},
      {"1.25e100", "floating point `1.25e+100`"},
      {"5e-324", "floating point `5e-324`"},
      {"0.0", "floating point `0.0`"},
      {"-0", "floating point `-0.0`"},
      {"-0.0", "floating point `-0.0`"},
      {"-2.5", "floating point `-2.5`"},
      {"18446744073709551616", "floating point `1.8446744073709552e+19`"},
      {R"("abc")", R"(string "abc")"},
      {R"("a\"b\\c")", R"(string "a\"b\\c")"},
      {R"("t\tr\rn\nz\u0000")", R"(string "t\tr\rn\nz\0")"},
      {R"("\u001b[\u007f\u0085")", R"(string "\u{1b}[\u{7f}\u{85}")"},
      {R"("it's é 😀 日本")", R"(string "it's é 😀 日本")"},
      {R"("e\u0301 \u200b\u2028")", R"(string "e\u{301} \u{200b}\u{2028}")"},
      {R"("")", R"(string "")"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(describe_json_value(parse_ok(c.json)), c.description) << c.json;
  }
}
