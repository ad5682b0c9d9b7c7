#pragma once
// A fill with a picture, placed by a matrix from picture pixels to drawing space.

#include <memory>

#include "openfl/geom/Matrix.h"

namespace openfl::display {

class BitmapData;

struct GraphicsBitmapFill {
  std::shared_ptr<BitmapData> bitmapData;
  geom::Matrix matrix;
  bool repeat = true;   // tile the picture; otherwise its edge pixels stretch outward
  bool smooth = false;  // filter between pixels when scaled; otherwise nearest pixel
};

}  // namespace openfl::display
