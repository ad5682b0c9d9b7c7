#pragma once
// Draws with OpenGL into the window's context, which the window has made current.

#include "openfl/_internal/renderer/Renderer.h"

namespace openfl::_internal::renderer::gl {

class GlRenderer final : public Renderer {
 public:
  void beginFrame(int width, int height, std::uint32_t background) override;
  // Draws nothing yet: a GL window shows the stage's colour.
  void drawDisplayList(const display::DisplayObject&, const geom::Matrix&) override {}
  void endFrame() override;
};

}  // namespace openfl::_internal::renderer::gl
