/*
 * The test pins which GL renderer strings count as software rendering, a missing string included.
 */
#include "shell/gl_renderer.hpp"

#include <gtest/gtest.h>

namespace tessaloom::shell {
namespace {

TEST(GlRenderer, SoftwareDriversAndNoContextPaintWithoutGl) {
  struct Case {
    std::optional<std::string_view> renderer;
    bool software;
  };
  // One hardware row mentions LLVM just as the llvmpipe row does, so matching on "LLVM" alone
  // would misjudge it.
  const Case cases[] = {
      {std::nullopt, true},
      {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
      {"softpipe", true},
      {"Mesa DRI swrast", true},
      {"Software Rasterizer", true},
      {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
      {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49, 6.1.0)", false},
      {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(gl_renderer_is_software(c.renderer), c.software) << c.renderer.value_or("(none)");
  }
}

}  // namespace
}  // namespace tessaloom::shell
