// Plug-in arguments are read through one reader: absent and null members are the same, and
// every failure names the member, the command and what was expected, in the one wording.

#include <gtest/gtest.h>

#include "shell/plugin_args.hpp"

namespace tessaloom::shell {
namespace {

TEST(PluginArgs, ReadsMembersAndWordsEveryFailureTheSameWay) {
  const Json args = Json::parse(R"({"db": "main.db", "none": null, "n": 7, "big": 4294967296,
                                    "neg": -3, "half": 1.5, "obj": {}, "list": []})");
  // The command name is given once here and appears in every message the reader builds.
  const PluginArgs read(args, "load");

  EXPECT_EQ(*read.text("db"), "main.db");
  EXPECT_EQ(read.text("missing").error(), "invalid args `missing` for command `load`: expected a text");
  EXPECT_EQ(read.text("none").error(), "invalid args `none` for command `load`: expected a text");
  EXPECT_EQ(read.text("n").error(), "invalid args `n` for command `load`: expected a text");

  // Two layers: the result says whether the member was acceptable, the optional inside whether it
  // was there. A wrong type is a failure even for an optional member.
  EXPECT_FALSE(read.optional_text("missing")->has_value());
  EXPECT_FALSE(read.optional_text("none")->has_value());
  EXPECT_FALSE(read.optional_text("n").ok());

  EXPECT_EQ(read.optional_integer("n", 0, 10)->value(), 7);
  EXPECT_EQ(read.optional_integer("neg", -5, 0)->value(), -3);
  EXPECT_FALSE(read.optional_integer("none", 0, 10)->has_value());
  // Four causes share one wording: 4294967296 is above 10, -3 is below 0, 1.5 has a fraction and
  // "main.db" is text. The same -3 passed above with a lower bound of -5.
  for (const char* bad : {"big", "neg", "half", "db"})
    EXPECT_EQ(read.optional_integer(bad, 0, 10).error(),
              std::string("invalid args `") + bad + "` for command `load`: expected a whole number");

  // The pointer tells an empty object from an absent one: {} gives a valid pointer, null gives
  // nullptr.
  EXPECT_NE(*read.optional_object("obj"), nullptr);
  EXPECT_EQ(*read.optional_object("none"), nullptr);
  EXPECT_EQ(read.optional_object("list").error(), "invalid args `list` for command `load`: expected an object");

  EXPECT_EQ(read.invalid("provider", "expected \"fal\"").message,
            "invalid args `provider` for command `load`: expected \"fal\"");
}

TEST(PluginArgs, ArgumentsThatAreNoObjectHaveNoMembers) {
  const Json args = Json::array({"db"});
  EXPECT_FALSE(PluginArgs(args, "load").text("db").ok());
  // "0" is not taken as an index into the array, so the lookup finds nothing instead of the first
  // element.
  EXPECT_EQ(PluginArgs(args, "load").find("0"), nullptr);
}

}  // namespace
}  // namespace tessaloom::shell
