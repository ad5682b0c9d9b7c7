#pragma once
// A picture of the bundle, with an optional second picture whose red channel becomes
// its alpha.

#include <optional>
#include <string>

#include "swf/exporters/animate/AnimateSymbol.h"

namespace swf::exporters::animate {

class AnimateBitmapSymbol : public AnimateSymbol {
 public:
  std::optional<std::string> path;
  std::optional<std::string> alpha;
  bool smooth = true;
};

}  // namespace swf::exporters::animate
