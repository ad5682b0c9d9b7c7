/*
 * A Bitmap's bounds are its picture's size at the origin, or an empty rectangle when it has no
 * picture data. Hit testing checks the point against those bounds.
 */
#include "openfl/display/Bitmap.h"

namespace openfl::display {

Bitmap::Bitmap(std::shared_ptr<BitmapData> bitmapData, PixelSnapping pixelSnapping, bool smoothing)
    : bitmapData(std::move(bitmapData)), pixelSnapping(pixelSnapping), smoothing(smoothing) {}

Bitmap::~Bitmap() = default;

geom::Rectangle Bitmap::ownBounds() const {
  if (!bitmapData) return {};
  return {0, 0, double(bitmapData->width()), double(bitmapData->height())};
}

// The shape flag is ignored.
bool Bitmap::hitTestOwn(double localX, double localY, bool) const { return ownBounds().contains(localX, localY); }

}  // namespace openfl::display
