#include "openfl/_internal/renderer/gl/GlRenderer.h"

#include <epoxy/gl.h>

#include "lime/ui/Window.h"

namespace openfl::_internal::renderer::gl {
namespace {
[[maybe_unused]] const bool registered =
    Renderer::backends().add({"gl", 0, false, [](lime::ui::Window& window) -> std::unique_ptr<Renderer> {
                                if (!window.hasGlContext()) return nullptr;
                                return std::make_unique<GlRenderer>();
                              }});
}  // namespace

void GlRenderer::beginFrame(int width, int height, std::uint32_t background) {
  glViewport(0, 0, width, height);
  // Whatever the last frame left switched on must not mask the clear.
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glDepthMask(GL_TRUE);
  glStencilMask(0xFF);
  glClearColor(float((background >> 16) & 0xFF) / 255.0f, float((background >> 8) & 0xFF) / 255.0f,
               float(background & 0xFF) / 255.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

void GlRenderer::endFrame() {}

}  // namespace openfl::_internal::renderer::gl
