#pragma once
// Where a bitmap lands on the target under its pixel snapping: NEVER leaves the
// matrix as it is; ALWAYS rounds its translation to whole target pixels; AUTO
// rounds it only when the bitmap is shown neither turned, skewed nor scaled, so
// that its pixels meet the target's one to one.

#include "openfl/display/PixelSnapping.h"
#include "openfl/geom/Matrix.h"

namespace openfl::_internal::renderer {

class PixelSnap {
 public:
  // How far a matrix entry may stray from the identity's and still count as a plain
  // move for AUTO: a 1,000-pixel bitmap drifts by a tenth of a pixel at its far edge.
  static constexpr double kEpsilon = 1e-4;

  // `matrix` (the bitmap's local space to target pixels) with the snapping applied.
  static geom::Matrix apply(display::PixelSnapping snapping, const geom::Matrix& matrix);
  // Whether `matrix` only moves, within kEpsilon.
  static bool onlyMoves(const geom::Matrix& matrix);
};

}  // namespace openfl::_internal::renderer
