#pragma once
// A timeline: the frames a movie clip made from the symbol plays.

#include <optional>
#include <string>
#include <vector>

#include "openfl/display/Timeline.h"
#include "openfl/geom/Rectangle.h"
#include "swf/exporters/animate/AnimateFrame.h"
#include "swf/exporters/animate/AnimateSymbol.h"

namespace swf::exporters::animate {

class AnimateSpriteSymbol : public AnimateSymbol {
 public:
  std::optional<std::string> baseClassName;
  std::optional<openfl::geom::Rectangle> scale9Grid;
  // The element at position k is frame k + 1.
  std::vector<AnimateFrame> frames;
  // Every frame's labels in frame order, made once when the record is read.
  std::vector<openfl::display::FrameLabel> labels;
};

}  // namespace swf::exporters::animate
