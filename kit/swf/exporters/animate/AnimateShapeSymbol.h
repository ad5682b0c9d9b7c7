#pragma once
// A vector shape: its drawing as a command list.

#include "swf/exporters/animate/AnimateShapeCommand.h"
#include "swf/exporters/animate/AnimateSymbol.h"

namespace swf::exporters::animate {

class AnimateShapeSymbol : public AnimateSymbol {
 public:
  AnimateCommandList commands;
};

}  // namespace swf::exporters::animate
