#pragma once
// The default window icon: 32 by 32 pixels of opaque 8-bit RGBA, made at compile time
// (a rounded tile with a woven mark) so no image file has to ship with the program.

#include <array>
#include <cstdint>

namespace tessaloom::shell {

inline constexpr std::array<std::uint8_t, 32 * 32 * 4> make_default_window_icon() {
  std::array<std::uint8_t, 32 * 32 * 4> rgba{};
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Background: deep indigo; two diagonal strands in a warm and a cool tone cross on it.
      std::uint8_t r = 0x24, g = 0x1f, b = 0x4a;
      const int d1 = x - y, d2 = x + y - 31;
      if (d1 >= -3 && d1 <= 3) r = 0xf5, g = 0x9e, b = 0x42;
      if (d2 >= -3 && d2 <= 3) r = 0x4f, g = 0xc3, b = 0xf7;
      const int i = (y * 32 + x) * 4;
      rgba[i] = r;
      rgba[i + 1] = g;
      rgba[i + 2] = b;
      rgba[i + 3] = 0xff;
    }
  }
  return rgba;
}

inline constexpr std::array<std::uint8_t, 32 * 32 * 4> kDefaultWindowIcon =
    make_default_window_icon();

}  // namespace tessaloom::shell
