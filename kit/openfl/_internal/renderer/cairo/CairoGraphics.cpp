/*
 * Turns a Graphics drawing's parts into Cairo paths and paints them in order. render() applies the
 * drawing transform to the context and reads back the full one. It then hands each part to
 * fillPart or strokePart. Fills get their source from setFillSource: a solid colour, a gradient
 * pattern, or a bitmap surface, taken from a CairoBitmapCache when one is given. Strokes work out
 * their width from the line scale mode and the full transform. Both lay their path through
 * addPath.
 */
#include "openfl/_internal/renderer/cairo/CairoGraphics.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <variant>

#include "openfl/_internal/renderer/cairo/CairoDraw.h"
#include "openfl/display/BitmapData.h"

namespace openfl::_internal::renderer::cairo {

namespace {

using display::GraphicsPath;

struct Rgb {
  double r, g, b;
};

Rgb toRgb(std::uint32_t color) {
  return {((color >> 16) & 0xFF) / 255.0, ((color >> 8) & 0xFF) / 255.0, (color & 0xFF) / 255.0};
}

// Lays a path into the context in its current user space. For fills every sub-path
// closes by itself; for lines a sub-path that ends where it starts is closed so its
// corner gets a joint instead of two caps. With `hinting`, points snap to the device
// pixel grid, to pixel centres when `hintOffset` is 0.5.
void addPath(cairo_t* cr, const GraphicsPath& path, bool forStroke, bool hinting, double hintOffset) {
  // Hinting rounds in device space and maps back: device x 10.7 with offset 0.5 lands at 10.5, the
  // centre of pixel 10.
  auto place = [&](double& x, double& y) {
    if (!hinting) return;
    cairo_user_to_device(cr, &x, &y);
    x = std::floor(x) + hintOffset;
    y = std::floor(y) + hintOffset;
    cairo_device_to_user(cr, &x, &y);
  };
  const std::vector<double>& data = path.data();
  std::size_t i = 0;
  double cx = 0, cy = 0, startX = 0, startY = 0;
  bool open = false;
  auto closeIfReturned = [&] {
    // Compares the raw drawing coordinates, so only an exact return closes the sub-path.
    if (forStroke && open && cx == startX && cy == startY) cairo_close_path(cr);
  };
  for (GraphicsPath::Command command : path.commands()) {
    switch (command) {
      case GraphicsPath::Command::MOVE_TO: {
        // Closes the previous sub-path before the next one starts.
        closeIfReturned();
        cx = startX = data[i];
        cy = startY = data[i + 1];
        i += 2;
        double x = cx, y = cy;
        place(x, y);
        cairo_move_to(cr, x, y);
        // A bare move has no segment yet, so a second MOVE_TO does not close it.
        open = false;
        break;
      }
      case GraphicsPath::Command::LINE_TO: {
        cx = data[i];
        cy = data[i + 1];
        i += 2;
        double x = cx, y = cy;
        place(x, y);
        cairo_line_to(cr, x, y);
        open = true;
        break;
      }
      case GraphicsPath::Command::CURVE_TO: {
        double x0, y0;
        // The current point is the previous end as placed in user space, hinted already.
        cairo_get_current_point(cr, &x0, &y0);
        double qx = data[i], qy = data[i + 1];
        cx = data[i + 2];
        cy = data[i + 3];
        i += 4;
        double x = cx, y = cy;
        // The control and end points are hinted alike. From (0,0) via (3,3) to (6,0), the cubic
        // below gets controls (2,2) and (4,2).
        place(qx, qy);
        place(x, y);
        // The quadratic as the cubic with the same curve.
        cairo_curve_to(cr, x0 + 2.0 / 3 * (qx - x0), y0 + 2.0 / 3 * (qy - y0), x + 2.0 / 3 * (qx - x),
                       y + 2.0 / 3 * (qy - y), x, y);
        open = true;
        break;
      }
    }
  }
  // Closes the last sub-path too.
  closeIfReturned();
}

// The sRGB transfer curves: a stored 0.5 is about 0.214 in linear light.
double toLinear(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double fromLinear(double c) { return c <= 0.0031308 ? c * 12.92 : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }

// Steps between two stops when blending in linear light; Cairo blends the stored
// values, so the curve is laid down as short straight pieces.
constexpr int kLinearRgbSteps = 16;

// Reads ratios and alphas at each colour's index, so they must be at least as long as colors. The
// pattern is laid out in the gradient box, -h..h along x. A radial's focus sits at focalPointRatio
// times h on that axis, inside a circle of radius h.
cairo_pattern_t* gradientPattern(const display::GraphicsGradientFill& fill) {
  constexpr double h = display::GraphicsGradientFill::kHalfSide;
  cairo_pattern_t* pattern = fill.type == display::GradientType::RADIAL
                                 ? cairo_pattern_create_radial(fill.focalPointRatio * h, 0, 0, 0, 0, h)
                                 : cairo_pattern_create_linear(-h, 0, h, 0);
  const std::size_t n = fill.colors.size();
  for (std::size_t i = 0; i < n; ++i) {
    Rgb c = toRgb(fill.colors[i]);
    // Ratios run 0..255; Cairo offsets run 0..1.
    double offset = fill.ratios[i] / 255.0;
    if (fill.interpolationMethod == display::InterpolationMethod::LINEAR_RGB && i > 0) {
      Rgb p = toRgb(fill.colors[i - 1]);
      double previousOffset = fill.ratios[i - 1] / 255.0;
      // Adds 15 stops between each pair, at t = s/16, mixing colour in linear light and alpha
      // straight. Halfway from black to white, the stored value is about 0.735 rather than 0.5.
      for (int s = 1; s < kLinearRgbSteps; ++s) {
        double t = static_cast<double>(s) / kLinearRgbSteps;
        auto mix = [t](double a, double b) { return fromLinear(toLinear(a) + (toLinear(b) - toLinear(a)) * t); };
        cairo_pattern_add_color_stop_rgba(pattern, previousOffset + (offset - previousOffset) * t, mix(p.r, c.r),
                                          mix(p.g, c.g), mix(p.b, c.b),
                                          fill.alphas[i - 1] + (fill.alphas[i] - fill.alphas[i - 1]) * t);
      }
    }
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.r, c.g, c.b, fill.alphas[i]);
  }
  switch (fill.spreadMethod) {
    case display::SpreadMethod::PAD:
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
      break;
    case display::SpreadMethod::REFLECT:
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REFLECT);
      break;
    case display::SpreadMethod::REPEAT:
      cairo_pattern_set_extend(pattern, CAIRO_EXTEND_REPEAT);
      break;
  }
  // Cairo's pattern matrix takes user space to pattern space, which is the inverse of the fill's
  // box matrix.
  cairo_matrix_t m = CairoDraw::toCairo(fill.matrix.inverted());
  cairo_pattern_set_matrix(pattern, &m);
  return pattern;
}

// Sets the fill's paint as the source; false when it paints nothing.
bool setFillSource(cairo_t* cr, const display::GraphicsFill& fill, CairoBitmapCache* bitmaps) {
  if (const auto* solid = std::get_if<display::GraphicsSolidFill>(&fill)) {
    CairoDraw::setRgba(cr, solid->color, solid->alpha);
    return true;
  }
  if (const auto* gradient = std::get_if<display::GraphicsGradientFill>(&fill)) {
    // A collapsed gradient box has no inside to spread the colours over.
    if (!CairoDraw::invertible(gradient->matrix)) return false;
    cairo_pattern_t* pattern = gradientPattern(*gradient);
    // The context keeps its own reference to the pattern, so this one is released at once.
    cairo_set_source(cr, pattern);
    cairo_pattern_destroy(pattern);
    return true;
  }
  const auto& bitmap = std::get<display::GraphicsBitmapFill>(fill);
  if (!bitmap.bitmapData || !CairoDraw::invertible(bitmap.matrix)) return false;
  // A cached surface is borrowed, so it gets a reference to match the destroy below; without a
  // cache the bitmap is converted on every call.
  cairo_surface_t* surface = bitmaps ? cairo_surface_reference(bitmaps->surfaceFor(bitmap.bitmapData))
                                     : CairoBitmapCache::convert(*bitmap.bitmapData);
  if (!surface) return false;
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  cairo_surface_destroy(surface);
  // Without repeat the edge pixels spread outward; smooth chooses filtered sampling over nearest.
  cairo_pattern_set_extend(pattern, bitmap.repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, bitmap.smooth ? CAIRO_FILTER_GOOD : CAIRO_FILTER_NEAREST);
  cairo_matrix_t m = CairoDraw::toCairo(bitmap.matrix.inverted());
  cairo_pattern_set_matrix(pattern, &m);
  cairo_set_source(cr, pattern);
  cairo_pattern_destroy(pattern);
  return true;
}

void fillPart(cairo_t* cr, const display::GraphicsFillPart& part, CairoBitmapCache* bitmaps) {
  if (!part.path.hasSegments()) return;
  if (!setFillSource(cr, part.fill, bitmaps)) return;
  // Drops any path left on the context before this one is laid.
  cairo_new_path(cr);
  addPath(cr, part.path, false, false, 0);
  // Even-odd, so overlapping sub-paths cut holes.
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_fill(cr);
}

void strokePart(cairo_t* cr, const display::GraphicsStrokePart& part, const geom::Matrix& full, double deviceScale) {
  if (!part.path.hasSegments()) return;
  const display::GraphicsStroke& stroke = part.stroke;
  // The line's width in target pixels, for every mode but "normal", which is laid
  // out in drawing space so it follows the transform in every direction.
  double deviceWidth = 0;
  bool inDrawingSpace = false;
  // Thickness 0 is a hairline: one target pixel at any scale.
  if (stroke.thickness == 0) {
    deviceWidth = 1;
  } else {
    switch (stroke.scaleMode) {
      case display::LineScaleMode::NORMAL:
        inDrawingSpace = true;
        break;
      case display::LineScaleMode::NONE:
        deviceWidth = stroke.thickness * deviceScale;
        break;
      case display::LineScaleMode::VERTICAL:
        // Uses the length of the transformed y axis. With the drawing shown 2x wide and 3x tall, a
        // 1-unit VERTICAL line is 3 pixels and a HORIZONTAL one is 2.
        deviceWidth = stroke.thickness * std::hypot(full.c, full.d);
        break;
      case display::LineScaleMode::HORIZONTAL:
        deviceWidth = stroke.thickness * std::hypot(full.a, full.b);
        break;
    }
  }
  double hintOffset = 0;
  if (stroke.pixelHinting) {
    // For NORMAL the width is estimated from the mean scale. Widths round to at least 1: 0.3 and 1
    // get offset 0.5, and 2 gets 0.
    double width = inDrawingSpace ? stroke.thickness * std::sqrt(std::fabs(full.determinant())) : deviceWidth;
    // Odd whole widths sit on pixel centres, even ones on pixel edges.
    hintOffset = static_cast<long long>(std::max(1.0, std::round(width))) % 2 == 1 ? 0.5 : 0;
  }
  cairo_new_path(cr);
  // The path is laid before the matrix is reset. Cairo keeps path points in device space, so the
  // reset below only changes how the width is measured.
  addPath(cr, part.path, true, stroke.pixelHinting, hintOffset);
  cairo_save(cr);
  if (inDrawingSpace) {
    cairo_set_line_width(cr, stroke.thickness);
  } else {
    // The path is already in device coordinates; the width is measured there.
    cairo_identity_matrix(cr);
    cairo_set_line_width(cr, deviceWidth);
  }
  switch (stroke.caps) {
    case display::CapsStyle::NONE:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
      break;
    case display::CapsStyle::ROUND:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
      break;
    case display::CapsStyle::SQUARE:
      cairo_set_line_cap(cr, CAIRO_LINE_CAP_SQUARE);
      break;
  }
  switch (stroke.joints) {
    case display::JointStyle::BEVEL:
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_BEVEL);
      break;
    case display::JointStyle::MITER:
      // The miter limit is set only for mitred joints.
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_MITER);
      cairo_set_miter_limit(cr, stroke.miterLimit);
      break;
    case display::JointStyle::ROUND:
      cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
      break;
  }
  CairoDraw::setRgba(cr, stroke.color, stroke.alpha);
  cairo_stroke(cr);
  // Restores the matrix, width, caps and joints for the next part.
  cairo_restore(cr);
}

}  // namespace

void CairoGraphics::render(const display::Graphics& graphics, const geom::Matrix& transform, cairo_t* context,
                           double deviceScale, CairoBitmapCache* bitmaps) {
  // Nothing to draw, or a context already in error that would draw nothing.
  if (graphics.empty() || cairo_status(context) != CAIRO_STATUS_SUCCESS) return;
  // A singular matrix would put the context into an error state for good.
  if (!CairoDraw::invertible(transform)) return;
  cairo_save(context);
  CairoDraw::transform(context, transform);
  cairo_matrix_t fullCairo;
  // The context's own transform times this one; strokes take their scale from it.
  cairo_get_matrix(context, &fullCairo);
  const geom::Matrix full(fullCairo.xx, fullCairo.yx, fullCairo.xy, fullCairo.yy, fullCairo.x0, fullCairo.y0);
  cairo_set_antialias(context, CAIRO_ANTIALIAS_DEFAULT);
  // Parts paint in order, so later ones cover earlier ones.
  for (const display::GraphicsPart& part : graphics.parts()) {
    if (const auto* fill = std::get_if<display::GraphicsFillPart>(&part)) {
      fillPart(context, *fill, bitmaps);
    } else {
      strokePart(context, std::get<display::GraphicsStrokePart>(part), full, deviceScale);
    }
  }
  // The path is not part of the saved state, so it is cleared here to leave the caller's context
  // without one.
  cairo_new_path(context);
  cairo_restore(context);
}

void CairoGraphics::render(const display::Graphics& graphics, const geom::Matrix& transform, cairo_surface_t* target,
                           double deviceScale, CairoBitmapCache* bitmaps) {
  cairo_t* context = cairo_create(target);
  render(graphics, transform, context, deviceScale, bitmaps);
  cairo_destroy(context);
  // Flushed after the context is gone, so pending drawing reaches the pixels before they are read
  // directly.
  cairo_surface_flush(target);
}

}  // namespace openfl::_internal::renderer::cairo
