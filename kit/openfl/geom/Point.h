#pragma once
// A position or a vector in pixels.

#include <cmath>

namespace openfl::geom {

struct Point {
  double x = 0;
  double y = 0;

  Point() = default;
  Point(double x, double y) : x(x), y(y) {}

  double length() const { return std::hypot(x, y); }
  bool equals(const Point& other) const { return x == other.x && y == other.y; }
  bool operator==(const Point& other) const = default;
};

}  // namespace openfl::geom
