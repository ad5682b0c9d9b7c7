#pragma once
// A path of straight and quadratic segments: a list of commands and the flat list of
// their coordinates (two numbers for MOVE_TO and LINE_TO, four for CURVE_TO: the
// control point, then the anchor).

#include <cstdint>
#include <vector>

#include "openfl/geom/Rectangle.h"

namespace openfl::display {

class GraphicsPath {
 public:
  enum class Command : std::uint8_t { MOVE_TO, LINE_TO, CURVE_TO };

  void moveTo(double x, double y);
  void lineTo(double x, double y);
  void curveTo(double controlX, double controlY, double anchorX, double anchorY);

  const std::vector<Command>& commands() const { return commands_; }
  const std::vector<double>& data() const { return data_; }
  bool empty() const { return commands_.empty(); }
  // True when some segment is drawn (not only moves).
  bool hasSegments() const { return segments_ > 0; }

  // The exact extent of the drawn segments, curves by their extrema; moves that start
  // no segment do not count. Empty when there are no segments.
  geom::Rectangle bounds() const;

  // Whether (x, y) lies inside the area the path encloses under the even-odd rule,
  // every sub-path closed back to its start.
  bool containsEvenOdd(double x, double y) const;

 private:
  std::vector<Command> commands_;
  std::vector<double> data_;
  std::size_t segments_ = 0;
};

}  // namespace openfl::display
