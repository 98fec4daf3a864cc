#pragma once
// Which characters a failure text shows as \u{..} rather than as themselves.

namespace tessaloom {

// Controls, format characters, line and paragraph separators, private use, surrogates,
// unassigned code points, and non-spacing or enclosing (combining) marks.
bool shown_escaped(char32_t code_point);

}  // namespace tessaloom
