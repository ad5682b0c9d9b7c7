#pragma once
// An object's filters as a drawer applies them: sizes in target pixels, values a
// filter cannot use left out, and every size bounded so that no filter costs more
// than a reach of about one target's size.
//
// The blur of every filter is a box of width b pixels per axis, centred on the pixel:
// offset k weighs the overlap of [k - 1/2, k + 1/2] with [-b/2, b/2], divided by b. A
// box of 1 or less leaves that axis alone. The box runs `passes` times per axis, on
// premultiplied colour; samples outside the picture are clear.
//
// A shadow (drop shadow or glow) takes the blurred alpha A of its input, read at the
// pixel minus (offsetX, offsetY) (bilinear, clear outside), and makes
//   outer: s = min(1, A strength)             inner: s = min(1, (1 - A) strength) * a
// (a: the input's alpha at the pixel); the shadow is the colour at alpha s * alpha.
// Outer: the input over the shadow; with knockout the shadow only where the input is
// not (shadow * (1 - a)); hideObject: the shadow alone. Inner: the shadow atop the
// input (shadow + input * (1 - shadow alpha)); with knockout or hideObject the shadow
// alone.
//
// A colour matrix maps each pixel's unpremultiplied channels (0..255) through its 4
// by 5 matrix, clamped to 0..255, and premultiplies again; clear pixels count as
// clear black.

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "openfl/geom/Rectangle.h"

namespace openfl::filters {
class BitmapFilter;
}

namespace openfl::_internal::renderer {

struct FilterStep {
  enum class Kind { BLUR, SHADOW, COLOR_MATRIX };
  Kind kind = Kind::BLUR;
  double blurX = 0;
  double blurY = 0;
  int passes = 0;
  // Shadows only.
  double offsetX = 0;
  double offsetY = 0;
  std::uint32_t color = 0;  // 0xRRGGBB
  double alpha = 1;         // 0..1
  double strength = 1;      // 0..255
  bool inner = false;
  bool knockout = false;
  bool hideObject = false;
  // Colour matrices only: row by row, as ColorMatrixFilter holds it.
  std::array<double, 20> matrix{};

  // Whole pixels the blur spreads a picture per axis over all passes.
  int spreadX() const;
  int spreadY() const;
};

class FilterPlan {
 public:
  FilterPlan() = default;

  // The steps for `filters` in order, sizes times `scale` (target pixels per stage
  // pixel). A filter with a NaN value, or of a kind drawers do not apply, is left
  // out; alpha is clamped to 0..1, strength to 0..255, quality to 0..15, blurs to 255
  // stage pixels; boxes and offsets are cut so that all steps together reach at most
  // `maxReach` pixels.
  static FilterPlan of(const std::vector<std::shared_ptr<filters::BitmapFilter>>& filters, double scale,
                       double maxReach);

  // The same steps on a picture `factor` (1 or more) times smaller along each axis.
  FilterPlan shrunk(double factor) const;

  const std::vector<FilterStep>& steps() const { return steps_; }
  bool empty() const { return steps_.empty(); }

  // How far, in whole pixels, the steps together reach out of what they are given.
  int left() const { return left_; }
  int top() const { return top_; }
  int right() const { return right_; }
  int bottom() const { return bottom_; }

  // `area` grown by the reach on each side.
  geom::Rectangle grow(const geom::Rectangle& area) const;

 private:
  std::vector<FilterStep> steps_;
  int left_ = 0;
  int top_ = 0;
  int right_ = 0;
  int bottom_ = 0;
};

}  // namespace openfl::_internal::renderer
