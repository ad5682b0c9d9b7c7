#pragma once
// Small conversions every Cairo drawing path of the renderers shares.

#include <cairo.h>

#include <cstdint>

#include "openfl/geom/Matrix.h"

namespace openfl::_internal::renderer::cairo {

class CairoDraw {
 public:
  static cairo_matrix_t toCairo(const geom::Matrix& m) {
    cairo_matrix_t result;
    cairo_matrix_init(&result, m.a, m.b, m.c, m.d, m.tx, m.ty);
    return result;
  }

  // Multiplies the context's transform by `m`.
  static void transform(cairo_t* cr, const geom::Matrix& m) {
    cairo_matrix_t matrix = toCairo(m);
    cairo_transform(cr, &matrix);
  }

  // Whether Cairo can use the matrix: a singular or non-finite one would put the
  // context into an error state for good.
  static bool invertible(const geom::Matrix& m);

  // Sets an opaque 0xRRGGBB source.
  static void setRgb(cairo_t* cr, std::uint32_t rgb) { setRgba(cr, rgb, 1); }
  static void setRgba(cairo_t* cr, std::uint32_t rgb, double alpha) {
    cairo_set_source_rgba(cr, double((rgb >> 16) & 0xFF) / 255.0, double((rgb >> 8) & 0xFF) / 255.0,
                          double(rgb & 0xFF) / 255.0, alpha);
  }
};

}  // namespace openfl::_internal::renderer::cairo
