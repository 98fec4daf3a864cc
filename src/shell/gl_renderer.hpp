#pragma once
// Whether the web view composites its layers through OpenGL. With a GL that draws on the CPU
// (no GPU, as in most virtual machines), GL compositing costs more than painting without it:
// every changed frame goes through the software rasteriser twice. There the window paints
// without GL, as browsers do with a software GL driver.

#include <optional>
#include <string_view>

namespace tessaloom::shell {

// `renderer` is GL_RENDERER of a context the platform could make, or nothing when it could make
// none at all.
bool gl_renderer_is_software(std::optional<std::string_view> renderer);

}  // namespace tessaloom::shell
