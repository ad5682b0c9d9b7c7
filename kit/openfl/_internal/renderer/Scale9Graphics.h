#pragma once
// The nine-slice mapping of a sprite with a scale9Grid: its drawing is redrawn so
// that, once the sprite's own scale is applied, the corners outside the grid keep
// their size, the edges stretch along one axis and the centre along both. Drawers
// then see an ordinary drawing under the sprite's usual matrix.
//
// Along each axis, with the sprite's bounds b0..b1, the grid g0..g1 and the sprite's
// scale s, a coordinate before g0 moves to b0 + (x - b0) k / s, one after g1 to
// b1 - (b1 - x) k / s, and one between them linearly between those two ends; k is 1,
// or smaller when the corners together are wider than the scaled sprite, so that they
// just fill it. Line thicknesses and fill matrices follow the centre's stretch.

#include <memory>

#include "openfl/display/Graphics.h"
#include "openfl/geom/Matrix.h"
#include "openfl/geom/Rectangle.h"

namespace openfl::_internal::renderer {

class Scale9Graphics {
 public:
  // `toSprite` takes the drawing's space to the sprite's (identity for the sprite's own
  // drawing, a child shape's matrix for its drawing); `bounds` are the sprite's local
  // bounds; scaleX, scaleY its own scale. Null when the mapping does not apply (a scale
  // of 0 or not finite, an empty grid or bounds): the drawing is then drawn as it is.
  static std::shared_ptr<const display::Graphics> map(const display::Graphics& graphics, const geom::Matrix& toSprite,
                                                      const geom::Rectangle& grid, const geom::Rectangle& bounds,
                                                      double scaleX, double scaleY);
};

}  // namespace openfl::_internal::renderer
