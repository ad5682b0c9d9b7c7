/*
 * Checks that Cairo can use a matrix: finite entries and a non-zero determinant whose reciprocal
 * is also finite, so vanishingly small ones fail too.
 */
#include "openfl/_internal/renderer/cairo/CairoDraw.h"

#include <cmath>

namespace openfl::_internal::renderer::cairo {

bool CairoDraw::invertible(const geom::Matrix& m) {
  const double det = m.determinant();
  return m.isFinite() && det != 0 && std::isfinite(det) && std::isfinite(1 / det);
}

}  // namespace openfl::_internal::renderer::cairo
