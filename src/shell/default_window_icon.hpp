#pragma once
// The default window icon: 32 by 32 pixels of opaque 8-bit RGBA, made at compile time
// (a rounded tile with a woven mark) so no image file has to ship with the program.

#include <array>
#include <cstdint>

namespace tessaloom::shell {

// The app's mark at any size: the desktop entry's icons are drawn by the same function, so the
// window and the launcher show one picture.
template <int Size>
constexpr std::array<std::uint8_t, Size * Size * 4> make_app_icon() {
  std::array<std::uint8_t, Size * Size * 4> rgba{};
  const int half_width = 3 * Size / 32;
  for (int y = 0; y < Size; ++y) {
    for (int x = 0; x < Size; ++x) {
      // Background: deep indigo; two diagonal strands in a warm and a cool tone cross on it.
      std::uint8_t r = 0x24, g = 0x1f, b = 0x4a;
      const int d1 = x - y, d2 = x + y - (Size - 1);
      if (d1 >= -half_width && d1 <= half_width) r = 0xf5, g = 0x9e, b = 0x42;
      if (d2 >= -half_width && d2 <= half_width) r = 0x4f, g = 0xc3, b = 0xf7;
      const int i = (y * Size + x) * 4;
      rgba[i] = r;
      rgba[i + 1] = g;
      rgba[i + 2] = b;
      rgba[i + 3] = 0xff;
    }
  }
  return rgba;
}

inline constexpr std::array<std::uint8_t, 32 * 32 * 4> kDefaultWindowIcon = make_app_icon<32>();

}  // namespace tessaloom::shell
