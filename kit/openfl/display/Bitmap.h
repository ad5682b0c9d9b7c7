#pragma once
// Shows a picture with its top-left corner at the origin.

#include <memory>

#include "openfl/display/BitmapData.h"
#include "openfl/display/DisplayObject.h"
#include "openfl/display/PixelSnapping.h"

namespace openfl::display {

class Bitmap : public DisplayObject {
 public:
  explicit Bitmap(std::shared_ptr<BitmapData> bitmapData = nullptr, PixelSnapping pixelSnapping = PixelSnapping::AUTO,
                  bool smoothing = false);
  ~Bitmap() override;

  Watched<std::shared_ptr<BitmapData>> bitmapData;
  Watched<PixelSnapping> pixelSnapping;
  // Filtered rather than nearest-pixel sampling when scaled or turned.
  Watched<bool> smoothing;

  geom::Rectangle ownBounds() const override;
  // The whole picture rectangle counts, transparent pixels included.
  bool hitTestOwn(double localX, double localY, bool shape) const override;
};

}  // namespace openfl::display
