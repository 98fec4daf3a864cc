#pragma once
// Glob matching over a whole text: "*" stands for any run of characters ("/" included), "?"
// for one character; everything else matches itself. Window labels and the opener's URL
// patterns use it; a pattern without wildcards matches that very text alone.

#include <string_view>

namespace tessaloom {

bool glob_matches(std::string_view pattern, std::string_view text);

}  // namespace tessaloom
