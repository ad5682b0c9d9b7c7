#pragma once
// One filter of a frame object's filter list, as plain data read from the description:
// the kind and the arguments that kind uses (the others keep their zero values).
// Filter objects are made from it each time a frame object's properties are applied.

#include <array>
#include <cstdint>
#include <optional>

#include "swf/exporters/core/FilterType.h"

namespace swf::exporters::animate {

struct AnimateFilter {
  core::FilterType type = core::FilterType::BlurFilter;
  double blurX = 0;
  double blurY = 0;
  int quality = 0;
  // ColorMatrixFilter: the 4 by 5 matrix row by row; none means the identity.
  std::optional<std::array<double, 20>> matrix;
  // DropShadowFilter and GlowFilter.
  double distance = 0;
  double angle = 0;  // degrees
  std::uint32_t color = 0;
  double alpha = 0;
  double strength = 0;
  bool inner = false;
  bool knockout = false;
  bool hideObject = false;

  bool operator==(const AnimateFilter&) const = default;
};

}  // namespace swf::exporters::animate
