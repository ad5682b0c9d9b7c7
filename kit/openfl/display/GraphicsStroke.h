#pragma once
// A line style. A thickness of 0 is a hairline: one device pixel wide at any scale.

#include <cstdint>

#include "openfl/display/CapsStyle.h"
#include "openfl/display/JointStyle.h"
#include "openfl/display/LineScaleMode.h"

namespace openfl::display {

struct GraphicsStroke {
  double thickness = 0;     // pixels, 0..255
  std::uint32_t color = 0;  // 0xRRGGBB
  double alpha = 1;         // 0..1
  bool pixelHinting = false;
  LineScaleMode scaleMode = LineScaleMode::NORMAL;
  CapsStyle caps = CapsStyle::ROUND;
  JointStyle joints = JointStyle::ROUND;
  double miterLimit = 3;
};

}  // namespace openfl::display
