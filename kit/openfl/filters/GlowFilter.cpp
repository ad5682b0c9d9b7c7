/*
 * Holds the glow's colour, alpha, blur, strength, number of passes and mode flags; clone copies
 * every field.
 */
#include "openfl/filters/GlowFilter.h"

#include <tuple>

namespace openfl::filters {

GlowFilter::GlowFilter(std::uint32_t color, double alpha, double blurX, double blurY, double strength, int quality,
                       bool inner, bool knockout)
    : color(color),
      alpha(alpha),
      blurX(blurX),
      blurY(blurY),
      strength(strength),
      quality(quality),
      inner(inner),
      knockout(knockout) {}

std::shared_ptr<BitmapFilter> GlowFilter::clone() const { return std::make_shared<GlowFilter>(*this); }

bool GlowFilter::operator==(const GlowFilter& other) const {
  // All eight fields must match exactly, so a NaN blur or alpha makes a filter unequal even to its
  // clone.
  return std::tie(color, alpha, blurX, blurY, strength, quality, inner, knockout) ==
         std::tie(other.color, other.alpha, other.blurX, other.blurY, other.strength, other.quality, other.inner,
                  other.knockout);
}

}  // namespace openfl::filters
