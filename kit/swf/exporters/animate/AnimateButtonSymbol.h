#pragma once
// A button: four embedded timelines, each none when the record leaves it out.

#include <memory>

#include "swf/exporters/animate/AnimateSpriteSymbol.h"
#include "swf/exporters/animate/AnimateSymbol.h"

namespace swf::exporters::animate {

class AnimateButtonSymbol : public AnimateSymbol {
 public:
  std::shared_ptr<const AnimateSpriteSymbol> upState;
  std::shared_ptr<const AnimateSpriteSymbol> overState;
  std::shared_ptr<const AnimateSpriteSymbol> downState;
  std::shared_ptr<const AnimateSpriteSymbol> hitState;
};

}  // namespace swf::exporters::animate
