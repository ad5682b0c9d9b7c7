/*
 * Holds the blur sizes and the number of passes; clone copies all three values and equality
 * compares them field by field.
 */
#include "openfl/filters/BlurFilter.h"

#include <tuple>

namespace openfl::filters {

BlurFilter::BlurFilter(double blurX, double blurY, int quality) : blurX(blurX), blurY(blurY), quality(quality) {}

std::shared_ptr<BitmapFilter> BlurFilter::clone() const { return std::make_shared<BlurFilter>(*this); }

bool BlurFilter::operator==(const BlurFilter& other) const {
  return std::tie(blurX, blurY, quality) == std::tie(other.blurX, other.blurY, other.quality);
}

}  // namespace openfl::filters
