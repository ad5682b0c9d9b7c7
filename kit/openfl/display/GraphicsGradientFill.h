#pragma once
// A gradient fill, its stops already made consistent: as many alphas and ratios as
// colours, ratios 0..255 and never decreasing, alphas 0..1.

#include <cstdint>
#include <vector>

#include "openfl/display/GradientType.h"
#include "openfl/display/InterpolationMethod.h"
#include "openfl/display/SpreadMethod.h"
#include "openfl/geom/Matrix.h"

namespace openfl::display {

struct GraphicsGradientFill {
  // Half the side of the unit gradient square: a gradient matrix maps
  // -kHalfSide..kHalfSide on each axis onto the gradient's box.
  static constexpr double kHalfSide = 819.2;

  GradientType type = GradientType::LINEAR;
  std::vector<std::uint32_t> colors;  // 0xRRGGBB
  std::vector<double> alphas;
  std::vector<int> ratios;
  geom::Matrix matrix;
  SpreadMethod spreadMethod = SpreadMethod::PAD;
  InterpolationMethod interpolationMethod = InterpolationMethod::RGB;
  double focalPointRatio = 0;  // -1..1, along the radial gradient's x axis
};

}  // namespace openfl::display
