/*
 * Records drawing calls as an ordered list of parts, each a fill or a stroke with its own path. At
 * most one fill part and one stroke part are open at a time, tracked by index into that list.
 * Moves, lines and curves go into whichever parts are open, while the pen and fill-start positions
 * carry between calls. Every change takes a fresh process-wide version and, while the drawing is
 * shown, counts a DisplayRevision. Rectangles, ellipses and rounded rectangles are built from
 * those same path calls, and bounds and hit tests read the recorded parts back.
 */
#include "openfl/display/Graphics.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <numbers>

#include "openfl/display/DisplayRevision.h"

namespace openfl::display {

namespace {

// Clamps to [lo, hi]; NaN takes the fallback so no NaN reaches the rasteriser.
double clampOr(double value, double lo, double hi, double fallback) {
  if (std::isnan(value)) return fallback;
  return std::clamp(value, lo, hi);
}

// Drawings on every thread share one count, so no two states ever share a number.
std::atomic<std::uint64_t> lastVersion{0};

}  // namespace

Graphics& Graphics::operator=(const Graphics& other) {
  // Copy-then-move keeps the revision logic in one place, the move assignment.
  Graphics copy(other);
  return *this = std::move(copy);
}

Graphics& Graphics::operator=(Graphics&& other) noexcept {
  // shown_ is not taken from the other drawing, so whether this drawing is shown stays as it was,
  // and a shown drawing that receives new content counts a revision.
  parts_ = std::move(other.parts_);
  openFill_ = other.openFill_;
  openStroke_ = other.openStroke_;
  lineStyle_ = other.lineStyle_;
  penX_ = other.penX_;
  penY_ = other.penY_;
  fillStartX_ = other.fillStartX_;
  fillStartY_ = other.fillStartY_;
  version_ = other.version_;
  if (shown_.value) DisplayRevision::changed();
  return *this;
}

void Graphics::changed() {
  // The pre-increment of the shared atomic hands out a number no other drawing on any thread has
  // had; a copy shares its source's version until either one changes.
  version_ = ++lastVersion;
  if (shown_.value) DisplayRevision::changed();
}

void Graphics::beginFill(std::uint32_t color, double alpha) {
  // The colour's top byte is dropped, and a NaN alpha becomes 1.
  startFill(GraphicsSolidFill{color & 0xFFFFFF, clampOr(alpha, 0, 1, 1)});
}

void Graphics::beginGradientFill(GradientType type, const std::vector<std::uint32_t>& colors,
                                 const std::vector<double>& alphas, const std::vector<int>& ratios,
                                 const std::optional<geom::Matrix>& matrix, SpreadMethod spreadMethod,
                                 InterpolationMethod interpolationMethod, double focalPointRatio) {
  // With no colours, any open fill is closed and no new fill begins, so later segments go only to
  // a stroke.
  if (colors.empty()) {
    closeFill();
    return;
  }
  GraphicsGradientFill fill;
  fill.type = type;
  fill.spreadMethod = spreadMethod;
  fill.interpolationMethod = interpolationMethod;
  fill.focalPointRatio = clampOr(focalPointRatio, -1, 1, 0);
  // A missing or non-finite matrix leaves the fill's default matrix.
  if (matrix && matrix->isFinite()) fill.matrix = *matrix;
  const std::size_t n = colors.size();
  int previous = 0;
  for (std::size_t i = 0; i < n; ++i) {
    fill.colors.push_back(colors[i] & 0xFFFFFF);
    fill.alphas.push_back(i < alphas.size() ? clampOr(alphas[i], 0, 1, 1) : 1);
    // Missing ratios are spread evenly: four colours and no ratios give ceil(i / 4 * 255), that is
    // 0, 64, 128 and 192.
    int ratio = i < ratios.size() ? std::clamp(ratios[i], 0, 255)
                                  : static_cast<int>(std::ceil(static_cast<double>(i) / n * 255));
    // Stops never run backwards: a smaller ratio sits on the one before.
    ratio = std::max(ratio, previous);
    fill.ratios.push_back(ratio);
    previous = ratio;
  }
  startFill(std::move(fill));
}

void Graphics::beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const std::optional<geom::Matrix>& matrix,
                               bool repeat, bool smooth) {
  // A null picture acts like an empty gradient: the open fill is closed and no new one starts.
  if (!bitmap) {
    closeFill();
    return;
  }
  GraphicsBitmapFill fill;
  fill.bitmapData = std::move(bitmap);
  if (matrix && matrix->isFinite()) fill.matrix = *matrix;
  fill.repeat = repeat;
  fill.smooth = smooth;
  startFill(std::move(fill));
}

void Graphics::endFill() { closeFill(); }

void Graphics::lineStyle(double thickness, std::uint32_t color, double alpha, bool pixelHinting,
                         LineScaleMode scaleMode, std::optional<CapsStyle> caps, std::optional<JointStyle> joints,
                         double miterLimit) {
  changed();
  // Dropping the open stroke makes the next segment start a new stroke part with the new style,
  // while earlier segments keep their old one.
  openStroke_.reset();
  // A NaN thickness turns lines off; a thickness of 0 is kept as a valid style.
  if (std::isnan(thickness)) {
    lineStyle_.reset();
    return;
  }
  GraphicsStroke stroke;
  stroke.thickness = std::clamp(thickness, 0.0, 255.0);
  stroke.color = color & 0xFFFFFF;
  stroke.alpha = clampOr(alpha, 0, 1, 1);
  stroke.pixelHinting = pixelHinting;
  stroke.scaleMode = scaleMode;
  stroke.caps = caps.value_or(CapsStyle::ROUND);
  stroke.joints = joints.value_or(JointStyle::ROUND);
  // A NaN miter limit becomes 3.
  stroke.miterLimit = clampOr(miterLimit, 1, 255, 3);
  lineStyle_ = stroke;
}

void Graphics::moveTo(double x, double y) {
  changed();
  // A move alone never opens a stroke part; it only starts a new subpath in parts already open.
  // Moving the fill start means closeFill closes back to the last move.
  if (GraphicsPath* path = fillPath()) path->moveTo(x, y);
  if (openStroke_) std::get<GraphicsStrokePart>(parts_[*openStroke_]).path.moveTo(x, y);
  penX_ = fillStartX_ = x;
  penY_ = fillStartY_ = y;
}

void Graphics::lineTo(double x, double y) {
  changed();
  if (GraphicsPath* path = fillPath()) path->lineTo(x, y);
  // strokePath opens a stroke part on demand, starting at the pen position from before this
  // segment.
  if (GraphicsPath* path = strokePath()) path->lineTo(x, y);
  penX_ = x;
  penY_ = y;
}

void Graphics::curveTo(double controlX, double controlY, double anchorX, double anchorY) {
  changed();
  if (GraphicsPath* path = fillPath()) path->curveTo(controlX, controlY, anchorX, anchorY);
  if (GraphicsPath* path = strokePath()) path->curveTo(controlX, controlY, anchorX, anchorY);
  penX_ = anchorX;
  penY_ = anchorY;
}

void Graphics::drawRect(double x, double y, double width, double height) {
  // The rectangle is closed explicitly by the last segment back to its start point, so a stroke
  // draws all four sides.
  moveTo(x, y);
  lineTo(x + width, y);
  lineTo(x + width, y + height);
  lineTo(x, y + height);
  lineTo(x, y);
}

namespace {

// Appends quarter-by-eighth quadratic pieces of an elliptical arc from angle a0 to a1
// (radians, y down) around (cx, cy); each piece's control point lies on the tangents,
// so the curve's extrema are exactly the ellipse's.
template <typename CurveTo>
void arc(double cx, double cy, double rx, double ry, double a0, double a1, CurveTo curveTo) {
  // A full turn gives 8 pieces and a quarter turn gives 2. The small epsilon keeps an exact
  // multiple of pi / 4 from gaining an extra piece through rounding.
  const int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(a1 - a0) / (std::numbers::pi / 4) - 1e-9)));
  const double step = (a1 - a0) / pieces;
  // The control point sits on the bisecting angle at 1 / cos(step / 2) times the radius, where the
  // tangents at both ends meet; for a step of pi / 4 that factor is about 1.082.
  const double reach = 1 / std::cos(step / 2);
  for (int i = 0; i < pieces; ++i) {
    double mid = a0 + step * (i + 0.5), end = a0 + step * (i + 1);
    curveTo(cx + rx * reach * std::cos(mid), cy + ry * reach * std::sin(mid), cx + rx * std::cos(end),
            cy + ry * std::sin(end));
  }
}

}  // namespace

void Graphics::drawCircle(double x, double y, double radius) {
  // A circle is the ellipse in its bounding square.
  drawEllipse(x - radius, y - radius, 2 * radius, 2 * radius);
}

void Graphics::drawEllipse(double x, double y, double width, double height) {
  const double rx = width / 2, ry = height / 2, cx = x + rx, cy = y + ry;
  // The ellipse starts at its rightmost point, angle 0, and with y pointing down increasing angles
  // run clockwise on screen.
  moveTo(cx + rx, cy);
  arc(cx, cy, rx, ry, 0, 2 * std::numbers::pi,
      [this](double c1, double c2, double a1, double a2) { curveTo(c1, c2, a1, a2); });
}

void Graphics::drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                             double ellipseHeight) {
  // A NaN ellipseHeight takes the ellipseWidth.
  if (std::isnan(ellipseHeight)) ellipseHeight = ellipseWidth;
  // The corner radii are capped at half the size: a width of 100 with an ellipseWidth of 300 gives
  // rx 50.
  const double rx = std::min(std::fabs(ellipseWidth) / 2, std::fabs(width) / 2);
  const double ry = std::min(std::fabs(ellipseHeight) / 2, std::fabs(height) / 2);
  // Written as !(r > 0) so that NaN radii also fall back to a plain rectangle.
  if (!(rx > 0) || !(ry > 0)) {
    drawRect(x, y, width, height);
    return;
  }
  // Normalised so the corner arcs run the same way for negative sizes.
  if (width < 0) {
    x += width;
    width = -width;
  }
  if (height < 0) {
    y += height;
    height = -height;
  }
  const double right = x + width, bottom = y + height;
  const double pi = std::numbers::pi;
  auto curve = [this](double c1, double c2, double a1, double a2) { curveTo(c1, c2, a1, a2); };
  // The path starts on the right edge just above the bottom-right corner and turns through the
  // corners bottom-right, bottom-left, top-left and top-right before closing.
  moveTo(right, bottom - ry);
  arc(right - rx, bottom - ry, rx, ry, 0, pi / 2, curve);
  lineTo(x + rx, bottom);
  arc(x + rx, bottom - ry, rx, ry, pi / 2, pi, curve);
  lineTo(x, y + ry);
  arc(x + rx, y + ry, rx, ry, pi, 1.5 * pi, curve);
  lineTo(right - rx, y);
  arc(right - rx, y + ry, rx, ry, 1.5 * pi, 2 * pi, curve);
  lineTo(right, bottom - ry);
}

void Graphics::clear() {
  *this = Graphics();
  changed();
}

geom::Rectangle Graphics::bounds() const {
  geom::Rectangle result;
  bool any = false;
  // The first rectangle is taken as it is, so the empty default rectangle at the origin is never
  // merged into the bounds.
  auto add = [&](geom::Rectangle r) {
    if (!any) {
      result = r;
      any = true;
      return;
    }
    double l = std::min(result.x, r.x), t = std::min(result.y, r.y);
    double rr = std::max(result.right(), r.right()), b = std::max(result.bottom(), r.bottom());
    result = {l, t, rr - l, b - t};
  };
  for (const GraphicsPart& part : parts_) {
    if (const auto* fill = std::get_if<GraphicsFillPart>(&part)) {
      if (fill->path.hasSegments()) add(fill->path.bounds());
    } else {
      const auto& stroke = std::get<GraphicsStrokePart>(part);
      if (!stroke.path.hasSegments()) continue;
      geom::Rectangle r = stroke.path.bounds();
      // Strokes widen the bounds by half their thickness, and a thickness of 0 counts as half a
      // pixel.
      double half = stroke.stroke.thickness > 0 ? stroke.stroke.thickness / 2 : 0.5;
      r.inflate(half, half);
      add(r);
    }
  }
  return result;
}

bool Graphics::hitTestFill(double x, double y) const {
  for (const GraphicsPart& part : parts_) {
    if (const auto* fill = std::get_if<GraphicsFillPart>(&part)) {
      // Only fills count for shape tests, using the even-odd rule; strokes never hit.
      if (fill->path.containsEvenOdd(x, y)) return true;
    }
  }
  return false;
}

bool Graphics::hitTest(double x, double y, bool shape) const {
  // A drawing with no parts hits nothing, even by bounds.
  if (empty()) return false;
  return shape ? hitTestFill(x, y) : bounds().contains(x, y);
}

void Graphics::startFill(GraphicsFill fill) {
  changed();
  closeFill();
  GraphicsFillPart part{std::move(fill), {}};
  // The fill's path begins at the pen, so a fill begun after some lines continues from where they
  // ended.
  part.path.moveTo(penX_, penY_);
  parts_.emplace_back(std::move(part));
  openFill_ = parts_.size() - 1;
  // Lines from here on go over the new fill.
  openStroke_.reset();
  fillStartX_ = penX_;
  fillStartY_ = penY_;
}

void Graphics::closeFill() {
  if (!openFill_) return;
  changed();
  // The closing segment goes through lineTo while the fill is still open, so it enters the fill
  // path and also any stroke path, closing the outline too.
  if (penX_ != fillStartX_ || penY_ != fillStartY_) lineTo(fillStartX_, fillStartY_);
  const std::size_t index = *openFill_;
  openFill_.reset();
  // A fill that drew nothing leaves no part behind.
  if (!std::get<GraphicsFillPart>(parts_[index]).path.hasSegments()) {
    parts_.erase(parts_.begin() + static_cast<std::ptrdiff_t>(index));
    // Removing the empty fill shifts later parts down by one, so the stroke index must follow.
    if (openStroke_ && *openStroke_ > index) --*openStroke_;
  }
}

GraphicsPath* Graphics::fillPath() {
  if (!openFill_) return nullptr;
  return &std::get<GraphicsFillPart>(parts_[*openFill_]).path;
}

GraphicsPath* Graphics::strokePath() {
  if (!lineStyle_) return nullptr;
  if (!openStroke_) {
    // The new stroke part copies the current style and starts at the pen, so a stroke begun
    // mid-path joins on from the last point.
    GraphicsStrokePart part{*lineStyle_, {}};
    part.path.moveTo(penX_, penY_);
    parts_.emplace_back(std::move(part));
    openStroke_ = parts_.size() - 1;
  }
  return &std::get<GraphicsStrokePart>(parts_[*openStroke_]).path;
}

}  // namespace openfl::display
