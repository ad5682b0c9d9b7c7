#pragma once
// Draws a window's frames. One is made for each window of the display layer, for
// the context that window has (GL, or none); the window only makes its context
// current and presents, the renderer clears and draws.

#include <cstdint>
#include <memory>

#include "lime/_internal/backend/BackendTable.h"

namespace lime::ui {
class Window;
}
namespace openfl::display {
class DisplayObject;
}
namespace openfl::geom {
struct Matrix;
}

namespace openfl::_internal::renderer {

class Renderer {
 public:
  virtual ~Renderer() = default;

  // Starts a frame of width x height pixels cleared with background (0xRRGGBB).
  virtual void beginFrame(int width, int height, std::uint32_t background) = 0;
  // Draws `root` and everything under it into the frame; `device` takes the root's
  // parent space to the frame's pixels.
  virtual void drawDisplayList(const display::DisplayObject& root, const geom::Matrix& device) = 0;
  // Finishes the frame; the window presents it afterwards.
  virtual void endFrame() = 0;
  // Whether the frame just drawn should be drawn again though nothing changed: it
  // showed pictures made for motion, and the next shows them at rest.
  virtual bool wantsAnotherFrame() const { return false; }

  // The renderers by name: "gl", "software", "null" (on demand only). A factory
  // returns null for a window it cannot draw into. VESK_RENDERER names one.
  using Table = lime::_internal::backend::BackendTable<Renderer, lime::ui::Window&>;
  static Table& backends();
};

}  // namespace openfl::_internal::renderer
