#pragma once
// A box blur repeated `quality` times; blurX and blurY are the box sizes in pixels.

#include <memory>

#include "openfl/filters/BitmapFilter.h"

namespace openfl::filters {

class BlurFilter : public BitmapFilter {
 public:
  double blurX = 4;
  double blurY = 4;
  int quality = 1;

  BlurFilter() = default;
  BlurFilter(double blurX, double blurY = 4, int quality = 1);

  std::shared_ptr<BitmapFilter> clone() const override;

  bool operator==(const BlurFilter& other) const;
};

}  // namespace openfl::filters
