/*
 * Holds the shadow's offset, colour, blur and mode flags as plain values; clone copies all eleven
 * fields and equality compares all eleven.
 */
#include "openfl/filters/DropShadowFilter.h"

#include <tuple>

namespace openfl::filters {

DropShadowFilter::DropShadowFilter(double distance, double angle, std::uint32_t color, double alpha, double blurX,
                                   double blurY, double strength, int quality, bool inner, bool knockout,
                                   bool hideObject)
    : distance(distance),
      angle(angle),
      color(color),
      alpha(alpha),
      blurX(blurX),
      blurY(blurY),
      strength(strength),
      quality(quality),
      inner(inner),
      knockout(knockout),
      hideObject(hideObject) {}

std::shared_ptr<BitmapFilter> DropShadowFilter::clone() const { return std::make_shared<DropShadowFilter>(*this); }

bool DropShadowFilter::operator==(const DropShadowFilter& other) const {
  // Each field must match exactly, since the doubles are compared with ==. A NaN in any field
  // makes a filter unequal even to its own clone.
  return std::tie(distance, angle, color, alpha, blurX, blurY, strength, quality, inner, knockout, hideObject) ==
         std::tie(other.distance, other.angle, other.color, other.alpha, other.blurX, other.blurY, other.strength,
                  other.quality, other.inner, other.knockout, other.hideObject);
}

}  // namespace openfl::filters
