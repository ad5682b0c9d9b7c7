#pragma once
// A symbol of an Animate library: one record of the description's "symbols". Symbols
// are made once when the description is parsed and shared read-only by every display
// object made from them.

#include <optional>
#include <string>

namespace swf::exporters::animate {

class AnimateSymbol {
 public:
  virtual ~AnimateSymbol() = default;

  int id = 0;
  // Read for bitmaps, buttons and sprites only.
  std::optional<std::string> className;
};

}  // namespace swf::exporters::animate
