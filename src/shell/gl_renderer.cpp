#include "shell/gl_renderer.hpp"

#include <array>

namespace tessaloom::shell {

bool gl_renderer_is_software(std::optional<std::string_view> renderer) {
  if (!renderer) return true;
  // Mesa's CPU drivers name themselves in the renderer string.
  constexpr std::array<std::string_view, 4> software = {"llvmpipe", "softpipe", "swrast", "Software Rasterizer"};
  for (auto name : software) {
    if (renderer->find(name) != std::string_view::npos) return true;
  }
  return false;
}

}  // namespace tessaloom::shell
