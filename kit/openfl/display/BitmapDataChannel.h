#pragma once
// A colour channel of a picture, as the flags the kit's users combine.

namespace openfl::display {

enum class BitmapDataChannel {
  RED = 1,
  GREEN = 2,
  BLUE = 4,
  ALPHA = 8,
};

}  // namespace openfl::display
