#pragma once
// A fill of one colour.

#include <cstdint>

namespace openfl::display {

struct GraphicsSolidFill {
  std::uint32_t color = 0;  // 0xRRGGBB
  double alpha = 1;         // 0..1
};

}  // namespace openfl::display
