#pragma once
// Draws nothing: for runs that need no picture at all. Only used when asked for.

#include "openfl/_internal/renderer/Renderer.h"

namespace openfl::_internal::renderer::null {

class NullRenderer final : public Renderer {
 public:
  void beginFrame(int, int, std::uint32_t) override {}
  void drawDisplayList(const display::DisplayObject&, const geom::Matrix&) override {}
  void endFrame() override {}
};

}  // namespace openfl::_internal::renderer::null
