#pragma once
// An embedded font: glyph outlines by glyph index, with their character codes. It
// makes no display object; static texts draw its glyphs and dynamic texts take its
// ascent and descent.

#include <optional>
#include <string>
#include <vector>

#include "swf/exporters/animate/AnimateShapeCommand.h"
#include "swf/exporters/animate/AnimateSymbol.h"

namespace swf::exporters::animate {

class AnimateFontSymbol : public AnimateSymbol {
 public:
  std::optional<std::string> name;
  bool bold = false;
  bool italic = false;
  // In twentieths of 1/1024 em.
  int ascent = 0;
  int descent = 0;
  int leading = 0;
  std::vector<int> codes;
  std::vector<int> advances;
  // None without "glyphs"; a glyph without an outline is none.
  std::optional<std::vector<std::optional<AnimateCommandList>>> glyphs;
};

}  // namespace swf::exporters::animate
