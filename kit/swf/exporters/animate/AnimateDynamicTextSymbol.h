#pragma once
// A text field: its box, its text and the format the field starts with. Lengths are
// as written (twips) unless said otherwise.

#include <cstdint>
#include <optional>
#include <string>

#include "openfl/geom/Rectangle.h"
#include "swf/exporters/animate/AnimateSymbol.h"

namespace swf::exporters::animate {

class AnimateDynamicTextSymbol : public AnimateSymbol {
 public:
  openfl::geom::Rectangle rect;  // pixels
  std::optional<std::string> text;
  bool html = false;
  std::optional<std::string> fontName;
  int fontID = 0;
  std::optional<double> fontHeight;
  std::optional<std::uint32_t> color;
  // None when the record has no (or a null) "align": then the margins are not applied.
  std::optional<std::string> align;
  double leftMargin = 0;
  double rightMargin = 0;
  double indent = 0;
  double leading = 0;
  bool multiline = false;
  bool wordWrap = false;
  bool password = false;
  bool selectable = false;
  bool border = false;
  bool input = false;
};

}  // namespace swf::exporters::animate
