#pragma once
// Asks the system's OpenGL which renderer draws for this process.

#include <optional>
#include <string>

namespace tessaloom::shell {

// GL_RENDERER of a throwaway off-screen context, or nothing when no context can be made.
std::optional<std::string> probe_gl_renderer();

}  // namespace tessaloom::shell
