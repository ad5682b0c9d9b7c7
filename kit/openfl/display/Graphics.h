#pragma once
// The vector drawing API of a display object: fills, gradients, bitmap fills and lines
// recorded as an ordered list of parts for the renderer, with their exact bounds and a
// hit test of the filled areas.
//
// Lines drawn while a fill is open are drawn over that fill: the fill part comes
// first in the list, the line parts drawn during it follow. Every sub-path of a fill
// is closed back to its start; endFill also draws the closing segment of the last one
// with the current line style. Fills use the even-odd rule.

#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

#include "openfl/display/CapsStyle.h"
#include "openfl/display/GradientType.h"
#include "openfl/display/GraphicsBitmapFill.h"
#include "openfl/display/GraphicsGradientFill.h"
#include "openfl/display/GraphicsPath.h"
#include "openfl/display/GraphicsSolidFill.h"
#include "openfl/display/GraphicsStroke.h"
#include "openfl/display/InterpolationMethod.h"
#include "openfl/display/JointStyle.h"
#include "openfl/display/LineScaleMode.h"
#include "openfl/display/SpreadMethod.h"
#include "openfl/geom/Matrix.h"
#include "openfl/geom/Rectangle.h"

namespace openfl::display {

class BitmapData;

using GraphicsFill = std::variant<GraphicsSolidFill, GraphicsGradientFill, GraphicsBitmapFill>;

// A filled area: its fill and its outline.
struct GraphicsFillPart {
  GraphicsFill fill;
  GraphicsPath path;
};

// A stroked line: its style and its path.
struct GraphicsStrokePart {
  GraphicsStroke stroke;
  GraphicsPath path;
};

using GraphicsPart = std::variant<GraphicsFillPart, GraphicsStrokePart>;

class Graphics {
 public:
  static constexpr double kNoLine = std::numeric_limits<double>::quiet_NaN();

  Graphics() = default;
  // A copy draws the same; later drawing on either leaves the other alone. Every
  // change of the drawing of a shape or sprite, assigning one included, counts in
  // DisplayRevision; drawings of no display object (a renderer's own) do not, and a
  // copy is of none.
  Graphics(const Graphics&) = default;
  Graphics& operator=(const Graphics& other);
  Graphics(Graphics&&) = default;
  Graphics& operator=(Graphics&& other) noexcept;

  // Fills: each ends the fill before it (as endFill) and starts a new one at the pen.
  void beginFill(std::uint32_t color, double alpha = 1);
  // Colours 0xRRGGBB, alphas 0..1, ratios 0..255; the gradient matrix maps the unit
  // gradient square (-819.2..819.2) onto its box, none meaning the identity. Missing
  // alphas count as 1 and missing ratios are spread evenly; no colours draws nothing.
  void beginGradientFill(GradientType type, const std::vector<std::uint32_t>& colors, const std::vector<double>& alphas,
                         const std::vector<int>& ratios, const std::optional<geom::Matrix>& matrix = std::nullopt,
                         SpreadMethod spreadMethod = SpreadMethod::PAD,
                         InterpolationMethod interpolationMethod = InterpolationMethod::RGB,
                         double focalPointRatio = 0);
  // A null picture draws nothing. The matrix maps picture pixels to drawing space.
  void beginBitmapFill(std::shared_ptr<BitmapData> bitmap, const std::optional<geom::Matrix>& matrix = std::nullopt,
                       bool repeat = true, bool smooth = false);
  void endFill();

  // The line style for the segments that follow. A NaN thickness means no line; 0 is
  // a hairline; thickness is clamped to 0..255. Caps and joints default to round.
  void lineStyle(double thickness = kNoLine, std::uint32_t color = 0, double alpha = 1, bool pixelHinting = false,
                 LineScaleMode scaleMode = LineScaleMode::NORMAL, std::optional<CapsStyle> caps = std::nullopt,
                 std::optional<JointStyle> joints = std::nullopt, double miterLimit = 3);

  void moveTo(double x, double y);
  void lineTo(double x, double y);
  // A quadratic curve through the control point to the anchor.
  void curveTo(double controlX, double controlY, double anchorX, double anchorY);

  // Closed shapes, each its own sub-path, starting and ending where they begin.
  void drawRect(double x, double y, double width, double height);
  void drawCircle(double x, double y, double radius);
  void drawEllipse(double x, double y, double width, double height);
  // Corners are quarter ellipses of the given full width and height (height: the
  // width when NaN), clamped to the rectangle.
  void drawRoundRect(double x, double y, double width, double height, double ellipseWidth,
                     double ellipseHeight = std::numeric_limits<double>::quiet_NaN());

  // Forgets the drawing, the fill and the line style; the pen goes back to (0, 0).
  void clear();

  // The drawing, in order, for a renderer.
  const std::vector<GraphicsPart>& parts() const { return parts_; }
  bool empty() const { return parts_.empty(); }

  // The extent of everything drawn in local space: fill outlines exactly (curve
  // extrema included), lines widened by half their thickness (a hairline as 1 pixel
  // wide). Empty (all zero) when nothing is drawn.
  geom::Rectangle bounds() const;

  // Whether the local point lies in a filled area (even-odd rule, any fill).
  bool hitTestFill(double x, double y) const;
  // A display object's own hit test of its drawing: against the filled areas when
  // `shape`, else against the bounds; nothing drawn is never hit.
  bool hitTest(double x, double y, bool shape) const;

  // Names the drawing as it stands: a new number, unique in the process, after every
  // change; a copy keeps its source's number while the two draw the same. Renderers
  // key their cached pictures on it. 0 for a drawing never drawn into.
  std::uint64_t version() const { return version_; }

 private:
  void closeFill();
  void startFill(GraphicsFill fill);
  GraphicsPath* fillPath();
  GraphicsPath* strokePath();
  void changed();

  friend class Shape;
  friend class Sprite;
  // Whether this drawing is a display object's own; copies and assignments leave it
  // as it is on each side.
  struct Owned {
    bool value = false;
    Owned() = default;
    Owned(const Owned&) {}
    Owned& operator=(const Owned&) { return *this; }
  };
  Owned shown_;

  std::vector<GraphicsPart> parts_;
  // Index of the open fill's part, if any.
  std::optional<std::size_t> openFill_;
  // Index of the part the current line style draws into, if any; opened lazily at
  // the first segment so a line style that draws nothing leaves no part.
  std::optional<std::size_t> openStroke_;
  std::optional<GraphicsStroke> lineStyle_;
  double penX_ = 0;
  double penY_ = 0;
  // Where the open fill's current sub-path starts.
  double fillStartX_ = 0;
  double fillStartY_ = 0;
  std::uint64_t version_ = 0;
};

}  // namespace openfl::display
