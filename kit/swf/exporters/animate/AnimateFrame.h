#pragma once
// One frame of a sprite's timeline: its labels, its script text (kept, never run) and
// what changes on it, in order.

#include <optional>
#include <string>
#include <vector>

#include "swf/exporters/animate/AnimateFrameObject.h"

namespace swf::exporters::animate {

struct AnimateFrame {
  std::vector<std::string> labels;
  std::optional<std::string> scriptSource;
  std::vector<AnimateFrameObject> objects;
};

}  // namespace swf::exporters::animate
