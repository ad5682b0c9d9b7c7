#pragma once
// A blurred copy of the object's alpha in one colour, moved `distance` pixels at
// `angle` degrees (0 points right, 90 down). `inner` draws it inside the object's
// edges; `knockout` leaves only the shadow where the object was; `hideObject` draws
// the shadow alone.

#include <cstdint>
#include <memory>

#include "openfl/filters/BitmapFilter.h"

namespace openfl::filters {

class DropShadowFilter : public BitmapFilter {
 public:
  double distance = 4;
  double angle = 45;
  std::uint32_t color = 0x000000;
  double alpha = 1;
  double blurX = 4;
  double blurY = 4;
  double strength = 1;
  int quality = 1;
  bool inner = false;
  bool knockout = false;
  bool hideObject = false;

  DropShadowFilter() = default;
  DropShadowFilter(double distance, double angle = 45, std::uint32_t color = 0x000000, double alpha = 1,
                   double blurX = 4, double blurY = 4, double strength = 1, int quality = 1, bool inner = false,
                   bool knockout = false, bool hideObject = false);

  std::shared_ptr<BitmapFilter> clone() const override;

  bool operator==(const DropShadowFilter& other) const;
};

}  // namespace openfl::filters
