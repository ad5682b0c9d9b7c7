#include "openfl/_internal/renderer/PixelSnap.h"

#include <cmath>

namespace openfl::_internal::renderer {

bool PixelSnap::onlyMoves(const geom::Matrix& m) {
  return std::abs(m.a - 1) < kEpsilon && std::abs(m.d - 1) < kEpsilon && std::abs(m.b) < kEpsilon &&
         std::abs(m.c) < kEpsilon;
}

geom::Matrix PixelSnap::apply(display::PixelSnapping snapping, const geom::Matrix& matrix) {
  if (snapping == display::PixelSnapping::NEVER) return matrix;
  if (snapping == display::PixelSnapping::AUTO && !onlyMoves(matrix)) return matrix;
  geom::Matrix snapped = matrix;
  // Halves round up on both sides of 0, so a bitmap moving by whole pixels keeps its
  // offset from the grid.
  snapped.tx = std::floor(matrix.tx + 0.5);
  snapped.ty = std::floor(matrix.ty + 0.5);
  return snapped;
}

}  // namespace openfl::_internal::renderer
