/*
 * Turns an object's filter list into drawer-ready steps in target pixels, and tracks how far they
 * spread a picture on each side. of() takes the filters in order: each blur or shadow gets what
 * earlier steps left of maxReach per axis, clamps its offset to that, caps its box to the rest,
 * then adds both to the running reach. shrunk() rescales a finished plan for a smaller picture,
 * and grow() applies the reach to a rectangle.
 */
#include "openfl/_internal/renderer/FilterPlan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "openfl/filters/BlurFilter.h"
#include "openfl/filters/ColorMatrixFilter.h"
#include "openfl/filters/DropShadowFilter.h"
#include "openfl/filters/GlowFilter.h"

namespace openfl::_internal::renderer {

namespace {

// The cap on any blur, in stage pixels, applied before scaling to target pixels.
constexpr double kWidestBlur = 255;

// Each pass reaches ceil((box - 1) / 2) pixels out, so box 4 over 3 passes spreads 3 * 2 = 6; a
// box of 1 or less, or NaN, spreads nothing.
int spread(double box, int passes) {
  if (!(box > 1) || passes <= 0) return 0;
  return passes * int(std::ceil((box - 1) / 2));
}

// The widest box whose `passes` passes spread at most `budget` pixels.
double capBox(double box, int passes, double budget) {
  if (!(box > 1) || passes <= 0) return 0;
  // A box of 2k + 1 spreads exactly k per pass, so each pass gets floor(budget / passes): budget
  // 10 over 3 passes gives box 7, spreading 9.
  const double widest = 2 * std::floor(std::max(0.0, budget) / passes) + 1;
  return std::min(box, widest);
}

// True when no value is NaN; infinities pass and are bounded later by the clamps, the reach budget
// or the distance check.
bool finite(std::initializer_list<double> values) {
  return std::all_of(values.begin(), values.end(), [](double v) { return !std::isnan(v); });
}

}  // namespace

int FilterStep::spreadX() const { return spread(blurX, passes); }
int FilterStep::spreadY() const { return spread(blurY, passes); }

FilterPlan FilterPlan::of(const std::vector<std::shared_ptr<filters::BitmapFilter>>& filters, double scale,
                          double maxReach) {
  FilterPlan plan;
  // A non-finite or negative scale, or a NaN or negative reach, yields a plan with no steps.
  if (!std::isfinite(scale) || scale < 0 || !(maxReach >= 0)) return plan;
  // Keeps every budget finite, so the int reach sums stay in range.
  maxReach = std::min(maxReach, 1e6);
  for (const auto& filter : filters) {
    FilterStep step;
    double blurX = 0, blurY = 0, distance = 0, angle = 0;
    int quality = 0;
    if (auto* colors = dynamic_cast<const filters::ColorMatrixFilter*>(filter.get())) {
      // A NaN in the matrix has no colour to give: the filter is left out.
      if (std::any_of(colors->matrix.begin(), colors->matrix.end(), [](double v) { return std::isnan(v); })) continue;
      step.kind = FilterStep::Kind::COLOR_MATRIX;
      step.matrix = colors->matrix;
      plan.steps_.push_back(step);
      // Colour matrices act per pixel and add no reach.
      continue;
    }
    if (auto* blur = dynamic_cast<const filters::BlurFilter*>(filter.get())) {
      if (!finite({blur->blurX, blur->blurY})) continue;
      blurX = blur->blurX;
      blurY = blur->blurY;
      quality = blur->quality;
    } else if (auto* shadow = dynamic_cast<const filters::DropShadowFilter*>(filter.get())) {
      if (!finite({shadow->distance, shadow->angle, shadow->alpha, shadow->blurX, shadow->blurY, shadow->strength})) {
        continue;
      }
      step.kind = FilterStep::Kind::SHADOW;
      blurX = shadow->blurX;
      blurY = shadow->blurY;
      quality = shadow->quality;
      distance = shadow->distance;
      angle = shadow->angle;
      step.color = shadow->color & 0xFFFFFF;
      step.alpha = shadow->alpha;
      step.strength = shadow->strength;
      step.inner = shadow->inner;
      step.knockout = shadow->knockout;
      step.hideObject = shadow->hideObject;
    } else if (auto* glow = dynamic_cast<const filters::GlowFilter*>(filter.get())) {
      if (!finite({glow->alpha, glow->blurX, glow->blurY, glow->strength})) continue;
      step.kind = FilterStep::Kind::SHADOW;
      blurX = glow->blurX;
      blurY = glow->blurY;
      quality = glow->quality;
      step.color = glow->color & 0xFFFFFF;
      step.alpha = glow->alpha;
      step.strength = glow->strength;
      step.inner = glow->inner;
      step.knockout = glow->knockout;
    } else {
      continue;
    }
    step.alpha = std::clamp(step.alpha, 0.0, 1.0);
    step.strength = std::clamp(step.strength, 0.0, 255.0);
    // Quality 0 gives no passes; spread and capBox then both give 0, so the step blurs nothing.
    step.passes = std::clamp(quality, 0, 15);

    // Each axis has what the steps before left of the reach; an infinite size takes it all.
    const double budgetX = maxReach - std::max(plan.left_, plan.right_);
    const double budgetY = maxReach - std::max(plan.top_, plan.bottom_);
    double offsetX = 0, offsetY = 0;
    if (distance != 0 && std::isfinite(distance) && std::isfinite(angle)) {
      const double radians = angle * std::numbers::pi / 180;
      offsetX = distance * scale * std::cos(radians);
      offsetY = distance * scale * std::sin(radians);
    } else if (distance != 0) {
      continue;  // an endless distance or angle has no direction to cast in
    }
    // With maxReach 100 and earlier reach left 30, right 40, budgetX is 60: the offset is clamped
    // to ±60 and the box gets what the offset left of it.
    step.offsetX = std::clamp(offsetX, -budgetX, budgetX);
    step.offsetY = std::clamp(offsetY, -budgetY, budgetY);
    // 255 pixels is the widest blur the authoring tool offers; beyond it only the cost grows.
    step.blurX = capBox(std::min(blurX, kWidestBlur) * scale, step.passes, budgetX - std::abs(step.offsetX));
    step.blurY = capBox(std::min(blurY, kWidestBlur) * scale, step.passes, budgetY - std::abs(step.offsetY));

    const int sx = step.spreadX();
    const int sy = step.spreadY();
    // A negative offset widens the left, a positive one the right, rounded up: offsetX 4.3 with
    // spread 2 adds 7 to right_.
    plan.left_ += sx + int(std::ceil(std::max(0.0, -step.offsetX)));
    plan.right_ += sx + int(std::ceil(std::max(0.0, step.offsetX)));
    plan.top_ += sy + int(std::ceil(std::max(0.0, -step.offsetY)));
    plan.bottom_ += sy + int(std::ceil(std::max(0.0, step.offsetY)));
    plan.steps_.push_back(step);
  }
  return plan;
}

FilterPlan FilterPlan::shrunk(double factor) const {
  FilterPlan plan = *this;
  // A factor of 1 or less, infinite or NaN returns the plan unchanged.
  if (!(factor > 1) || !std::isfinite(factor)) return plan;
  for (FilterStep& step : plan.steps_) {
    step.blurX /= factor;
    step.blurY /= factor;
    step.offsetX /= factor;
    step.offsetY /= factor;
  }
  // Reach rounds up so the smaller picture still holds all of it: left 7 at factor 2 becomes 4.
  plan.left_ = int(std::ceil(left_ / factor));
  plan.top_ = int(std::ceil(top_ / factor));
  plan.right_ = int(std::ceil(right_ / factor));
  plan.bottom_ = int(std::ceil(bottom_ / factor));
  return plan;
}

geom::Rectangle FilterPlan::grow(const geom::Rectangle& area) const {
  // An area at x 10, width 20, with left 3 and right 5, becomes x 7, width 28.
  return {area.x - left_, area.y - top_, area.width + left_ + right_, area.height + top_ + bottom_};
}

}  // namespace openfl::_internal::renderer
