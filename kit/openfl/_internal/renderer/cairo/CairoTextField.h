#pragma once
// Draws a dynamic text field with Cairo: background, laid-out text clipped to the
// box, border. Both renderers draw fields through it.

#include <cairo.h>

#include "openfl/geom/Matrix.h"
#include "openfl/geom/Rectangle.h"

namespace openfl::text {
class TextField;
}

namespace openfl::_internal::renderer::cairo {

class CairoTextField {
 public:
  // The field's box in its own space; empty for a field scaled to nothing.
  static geom::Rectangle box(const text::TextField& field);
  // Draws the field under `transform` (field space to the context's user space) on
  // top of the context's transform, leaving the context's state as it was. Draws
  // nothing under a transform Cairo cannot use.
  static void render(const text::TextField& field, const geom::Matrix& transform, cairo_t* cr);
};

}  // namespace openfl::_internal::renderer::cairo
