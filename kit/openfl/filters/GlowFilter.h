#pragma once
// A blurred copy of the object's alpha in one colour, around the object's edges (or
// inside them with `inner`); `knockout` leaves only the glow where the object was.

#include <cstdint>
#include <memory>

#include "openfl/filters/BitmapFilter.h"

namespace openfl::filters {

class GlowFilter : public BitmapFilter {
 public:
  std::uint32_t color = 0xFF0000;
  double alpha = 1;
  double blurX = 6;
  double blurY = 6;
  double strength = 2;
  int quality = 1;
  bool inner = false;
  bool knockout = false;

  GlowFilter() = default;
  GlowFilter(std::uint32_t color, double alpha = 1, double blurX = 6, double blurY = 6, double strength = 2,
             int quality = 1, bool inner = false, bool knockout = false);

  std::shared_ptr<BitmapFilter> clone() const override;

  bool operator==(const GlowFilter& other) const;
};

}  // namespace openfl::filters
