#include "openfl/_internal/renderer/gl/GlRasterPolicy.h"

#include <algorithm>
#include <cmath>

namespace openfl::_internal::renderer::gl {

namespace {

// Beyond this the offset's whole pixels would not fit an int; such a drawing is
// rasterised where it stands, frame by frame.
constexpr double kMaxOrigin = 1e8;
// Rounding noise in a scale (a turned matrix's column lengths) must not push it a
// step up.
constexpr double kStepSlack = 1e-6;

// Pixels [x0, x1) x [y0, y1) of a raster, in doubles until they are known to fit.
struct Span {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return !(x0 < x1) || !(y0 < y1); }
};

// The pixels of `local` under `linear` (no offset) shifted by the phase and grown by
// the margin: the antialiased edge and a clear pixel past it.
Span rasterSpan(const geom::Matrix& linear, const geom::Rectangle& local, double phaseX, double phaseY, double margin) {
  const geom::Rectangle r = geom::Matrix(linear.a, linear.b, linear.c, linear.d, 0, 0).transformRect(local);
  return {std::floor(r.x + phaseX - margin), std::floor(r.y + phaseY - margin), std::ceil(r.right() + phaseX + margin),
          std::ceil(r.bottom() + phaseY + margin)};
}

bool fitsWhole(const Span& span, int maxTextureSize) {
  const double w = span.x1 - span.x0, h = span.y1 - span.y0;
  return !span.empty() && w <= maxTextureSize && h <= maxTextureSize && w * h <= double(GlRasterPolicy::kMaxPixels);
}

// The offset's fraction rounded to `steps` a pixel, in 1/kRestSteps pixels.
int phaseOf(double offset, int steps) {
  const double fraction = offset - std::floor(offset);
  const int phase = int(std::lround(fraction * steps)) * (GlRasterPolicy::kRestSteps / steps);
  return phase % GlRasterPolicy::kRestSteps;
}

void setCorner(float* corner, double x, double y, float u, float v) {
  corner[0] = float(x);
  corner[1] = float(y);
  corner[2] = u;
  corner[3] = v;
}

}  // namespace

double GlRasterPolicy::roundedScale(double scale) {
  if (!(scale > 0) || !std::isfinite(scale)) return scale;
  return std::exp2(std::ceil(std::log2(scale) * 8 - kStepSlack) / 8);
}

geom::Matrix GlRasterPolicy::transformingRaster(const geom::Matrix& m) {
  const double sx = std::hypot(m.a, m.b), sy = std::hypot(m.c, m.d);
  if (!(sx > 0) || !(sy > 0)) return geom::Matrix(m.a, m.b, m.c, m.d, 0, 0);
  // The largest stretch of the linear part with its columns made unit: 1 when they
  // are square to each other, more under skew.
  const double p = m.a / sx, q = m.b / sx, r = m.c / sy, s = m.d / sy;
  const double sum = p * p + q * q + r * r + s * s, det = p * s - q * r;
  const double stretch = std::sqrt((sum + std::sqrt(std::max(0.0, sum * sum - 4 * det * det))) / 2);
  return geom::Matrix(roundedScale(sx * stretch), 0, 0, roundedScale(sy * stretch), 0, 0);
}

GlRasterPolicy::Motion GlRasterPolicy::motionOf(const void* drawing, std::uint64_t version, const geom::Matrix& matrix,
                                                double deviceScale) {
  const Seen* before = nullptr;
  if (auto found = thisFrame_.find(drawing); found != thisFrame_.end()) {
    before = &found->second;
  } else if (auto last = lastFrame_.find(drawing); last != lastFrame_.end()) {
    before = &last->second;
  }
  Seen now{version, matrix, deviceScale};
  if (!before || before->version != version) {
    // New to the target: nothing to reuse yet, so it is drawn exact.
    now.held = kSettleFrames;
    now.motion = Motion::RESTING;
  } else {
    const geom::Matrix& m = before->matrix;
    const bool sameLinear =
        m.a == matrix.a && m.b == matrix.b && m.c == matrix.c && m.d == matrix.d && before->deviceScale == deviceScale;
    if (sameLinear && m.tx == matrix.tx && m.ty == matrix.ty) {
      now.held = std::min(before->held + 1, kSettleFrames);
      now.motion = now.held >= kSettleFrames ? Motion::RESTING : before->motion;
    } else {
      now.held = 0;
      now.motion = sameLinear ? Motion::MOVING : Motion::TRANSFORMING;
    }
  }
  thisFrame_[drawing] = now;
  return now.motion;
}

bool GlRasterPolicy::place(const void* drawing, std::uint64_t version, const geom::Rectangle& local,
                           const Margin& margin, const geom::Matrix& m, double deviceScale, int width, int height,
                           Placement& at) {
  at = Placement{};
  at.motion = motionOf(drawing, version, m, deviceScale);
  at.deviceScale = deviceScale;
  Span span;
  // The quad's corners on the target, in the order of GlPrograms::Quad.
  double corners[4][2];

  if (std::abs(m.tx) >= kMaxOrigin || std::abs(m.ty) >= kMaxOrigin) {
    // Far out: the picture is the part on the target, at the exact offset.
    at.motion = Motion::RESTING;
    at.exactOffset = true;
    const Span whole = rasterSpan(m, local, m.tx, m.ty, margin(m, deviceScale));
    span = {std::max(whole.x0, 0.0), std::max(whole.y0, 0.0), std::min(whole.x1, double(width)),
            std::min(whole.y1, double(height))};
    if (span.empty()) return false;
    at.paint = geom::Matrix(m.a, m.b, m.c, m.d, m.tx - span.x0, m.ty - span.y0);
    const double xs[2] = {span.x0, span.x1}, ys[2] = {span.y0, span.y1};
    for (int i = 0; i < 4; ++i) {
      corners[i][0] = xs[i % 2];
      corners[i][1] = ys[i / 2];
    }
  } else {
    bool placed = false;
    if (at.motion == Motion::TRANSFORMING) {
      const geom::Matrix raster = transformingRaster(m);
      const double scale = roundedScale(deviceScale);
      span = rasterSpan(raster, local, 0, 0, margin(raster, scale));
      if (fitsWhole(span, maxTextureSize_)) {
        at.paint = geom::Matrix(raster.a, raster.b, raster.c, raster.d, -span.x0, -span.y0);
        at.deviceScale = scale;
        // Raster pixels to the target: the drawing's linear part undoing the raster's.
        const geom::Matrix onto(m.a / raster.a, m.b / raster.a, m.c / raster.d, m.d / raster.d, m.tx, m.ty);
        const double xs[2] = {span.x0, span.x1}, ys[2] = {span.y0, span.y1};
        for (int i = 0; i < 4; ++i) {
          const double x = xs[i % 2], y = ys[i / 2];
          corners[i][0] = onto.a * x + onto.c * y + onto.tx;
          corners[i][1] = onto.b * x + onto.d * y + onto.ty;
        }
        placed = true;
      } else {
        // Too large to keep whole: the part on the target, as when it only moves.
        at.motion = Motion::MOVING;
      }
    }
    if (!placed) {
      const int steps = at.motion == Motion::RESTING ? kRestSteps : kMotionSteps;
      at.phaseX = phaseOf(m.tx, steps);
      at.phaseY = phaseOf(m.ty, steps);
      const double phaseX = double(at.phaseX) / kRestSteps, phaseY = double(at.phaseY) / kRestSteps;
      span = rasterSpan(m, local, phaseX, phaseY, margin(m, deviceScale));
      // Raster pixels to the target: whole pixels and what is left of the offset,
      // which bilinear filtering takes.
      const double shiftX = m.tx - phaseX, shiftY = m.ty - phaseY;
      if (!fitsWhole(span, maxTextureSize_)) {
        const double originX = std::round(shiftX), originY = std::round(shiftY);
        span = {std::max(span.x0, -originX), std::max(span.y0, -originY), std::min(span.x1, width - originX),
                std::min(span.y1, height - originY)};
        if (span.empty()) return false;
      }
      at.paint = geom::Matrix(m.a, m.b, m.c, m.d, phaseX - span.x0, phaseY - span.y0);
      const double xs[2] = {span.x0 + shiftX, span.x1 + shiftX}, ys[2] = {span.y0 + shiftY, span.y1 + shiftY};
      for (int i = 0; i < 4; ++i) {
        corners[i][0] = xs[i % 2];
        corners[i][1] = ys[i / 2];
      }
    }
  }

  double left = corners[0][0], right = left, top = corners[0][1], bottom = top;
  for (const auto& corner : corners) {
    left = std::min(left, corner[0]);
    right = std::max(right, corner[0]);
    top = std::min(top, corner[1]);
    bottom = std::max(bottom, corner[1]);
  }
  left = std::max(left, 0.0);
  top = std::max(top, 0.0);
  right = std::min(right, double(width));
  bottom = std::min(bottom, double(height));
  // NaN fails every comparison: such a drawing reaches nothing.
  if (!(left < right) || !(top < bottom)) return false;
  at.x0 = int(std::floor(left));
  at.y0 = int(std::floor(top));
  at.x1 = int(std::ceil(right));
  at.y1 = int(std::ceil(bottom));

  at.a = at.paint.a;
  at.b = at.paint.b;
  at.c = at.paint.c;
  at.d = at.paint.d;
  at.x = int(span.x0);
  at.y = int(span.y0);
  at.width = int(span.x1 - span.x0);
  at.height = int(span.y1 - span.y0);
  const float us[2] = {0, 1};
  for (int i = 0; i < 4; ++i) setCorner(at.quad.corners[i], corners[i][0], corners[i][1], us[i % 2], us[i / 2]);
  if (at.motion != Motion::RESTING) {
    moving_ = true;
    ++placedInMotion_;
  }
  return true;
}

void GlRasterPolicy::endFrame() {
  lastFrame_.swap(thisFrame_);
  thisFrame_.clear();
  moved_ = moving_;
  moving_ = false;
}

}  // namespace openfl::_internal::renderer::gl
