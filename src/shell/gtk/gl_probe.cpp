/*
 * Opens a throwaway EGL display and OpenGL ES 2 context without any window, reads the renderer's
 * name and takes everything down again. Each step needs the one before it, so the first that fails
 * leaves the result empty.
 */
#include "shell/gtk/gl_probe.hpp"

#include <epoxy/egl.h>
#include <epoxy/gl.h>

namespace tessaloom::shell {

std::optional<std::string> probe_gl_renderer() {
  // A surfaceless display needs no window and no connection of its own to the X server.
  if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless")) return std::nullopt;
  EGLDisplay display = eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (display == EGL_NO_DISPLAY) return std::nullopt;
  EGLint major = 0, minor = 0;
  if (!eglInitialize(display, &major, &minor)) return std::nullopt;

  std::optional<std::string> renderer;
  // The pbuffer bit is asked for although no surface is made: without it EGL looks for window
  // configurations, which a surfaceless display need not have.
  const EGLint config_wanted[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint configs = 0;
  const EGLint context_wanted[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  if (eglBindAPI(EGL_OPENGL_ES_API) && eglChooseConfig(display, config_wanted, &config, 1, &configs) && configs > 0) {
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, context_wanted);
    if (context != EGL_NO_CONTEXT) {
      if (eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, context)) {
        // Copied at once, because the text belongs to the driver.
        if (const auto* text = glGetString(GL_RENDERER)) renderer = reinterpret_cast<const char*>(text);
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      }
      eglDestroyContext(display, context);
    }
  }
  eglTerminate(display);
  return renderer;
}

}  // namespace tessaloom::shell
