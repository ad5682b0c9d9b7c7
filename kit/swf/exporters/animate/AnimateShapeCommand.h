#pragma once
// One drawing command of a shape or a font glyph, as the description lists it.
// Coordinates are in pixels (read as whole twips, divided by 20); the other operands
// are kept as written, a null one as none so the drawing kit's default applies.

#include <cstdint>
#include <optional>
#include <variant>
#include <vector>

#include "openfl/geom/Matrix.h"

namespace swf::exporters::animate {

struct AnimateShapeCommand {
  struct BeginBitmapFill {
    int bitmap = 0;  // a bitmap symbol's id
    std::optional<openfl::geom::Matrix> matrix;
    bool repeat = false;
    bool smooth = false;
  };
  struct BeginFill {
    std::uint32_t color = 0;
    double alpha = 0;
  };
  struct BeginGradientFill {
    int type = 0;  // 0 linear, 1 radial
    std::vector<std::uint32_t> colors;
    std::optional<std::vector<double>> alphas;
    std::optional<std::vector<int>> ratios;
    std::optional<openfl::geom::Matrix> matrix;
    int spreadMethod = 0;         // 0 pad, 1 reflect, 2 repeat
    int interpolationMethod = 1;  // 0 linearRGB, 1 RGB
    double focalPointRatio = 0;
  };
  struct CurveTo {
    double controlX = 0;
    double controlY = 0;
    double anchorX = 0;
    double anchorY = 0;
  };
  struct EndFill {};
  // No thickness: no line from here on.
  struct LineStyle {
    std::optional<double> thickness;
    std::optional<std::uint32_t> color;
    std::optional<double> alpha;
    std::optional<bool> pixelHinting;
    std::optional<int> scaleMode;  // 0 horizontal, 1 none, 2 normal, 3 vertical
    std::optional<int> caps;       // 0 none, 1 round, 2 square
    std::optional<int> joints;     // 0 bevel, 1 miter, 2 round
    std::optional<double> miterLimit;
  };
  struct LineTo {
    double x = 0;
    double y = 0;
  };
  struct MoveTo {
    double x = 0;
    double y = 0;
  };

  using Command =
      std::variant<BeginBitmapFill, BeginFill, BeginGradientFill, CurveTo, EndFill, LineStyle, LineTo, MoveTo>;
  Command command;
};

using AnimateCommandList = std::vector<AnimateShapeCommand>;

}  // namespace swf::exporters::animate
