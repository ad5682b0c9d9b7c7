#pragma once
// Rasterises a Graphics drawing with Cairo: the vector pass that both the GL and the
// software renderer use. Paths are laid out at the full device transform, so a
// drawing shown at 3x is as sharp as one drawn 3x as large.

#include <cairo.h>

#include "openfl/display/Graphics.h"
#include "openfl/geom/Matrix.h"

namespace openfl::_internal::renderer::cairo {

class CairoGraphics {
 public:
  // Draws `graphics` onto the context under `transform` (drawing space to target
  // pixels, the device scale included), on top of the context's own transform.
  // `deviceScale` is the part of the transform that comes from the screen: lines of
  // scale mode "none" are their thickness times it in target pixels. A transform that
  // is not invertible draws nothing (the drawing has no area). The context's state is
  // left as it was.
  static void render(const display::Graphics& graphics, const geom::Matrix& transform, cairo_t* context,
                     double deviceScale = 1);

  // The same onto an ARGB32 (premultiplied) image surface; flushes it afterwards.
  static void render(const display::Graphics& graphics, const geom::Matrix& transform, cairo_surface_t* target,
                     double deviceScale = 1);
};

}  // namespace openfl::_internal::renderer::cairo
