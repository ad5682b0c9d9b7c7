#pragma once
// A text drawn from font glyphs: runs of glyphs, each with its font, pen position,
// colour and size.

#include <cstdint>
#include <optional>
#include <vector>

#include "openfl/geom/Matrix.h"
#include "swf/exporters/animate/AnimateSymbol.h"

namespace swf::exporters::animate {

class AnimateStaticTextSymbol : public AnimateSymbol {
 public:
  struct TextRecord {
    std::optional<int> fontID;
    std::optional<double> offsetX;  // twips; both or neither
    std::optional<double> offsetY;
    std::optional<std::uint32_t> color;  // 0xAARRGGBB
    double fontHeight = 0;               // twips
    std::optional<std::vector<int>> glyphs;
    std::optional<std::vector<double>> advances;  // twips
  };

  // Only its translation is used; none when the record has no records either.
  std::optional<openfl::geom::Matrix> matrix;
  std::vector<TextRecord> records;
};

}  // namespace swf::exporters::animate
