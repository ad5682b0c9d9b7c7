#pragma once
// An axis-aligned rectangle: top-left corner and size in pixels. A rectangle with
// a width or height of zero or less is empty.

#include <algorithm>

#include "openfl/geom/Point.h"

namespace openfl::geom {

struct Rectangle {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  Rectangle() = default;
  Rectangle(double x, double y, double width, double height) : x(x), y(y), width(width), height(height) {}

  double left() const { return x; }
  double top() const { return y; }
  double right() const { return x + width; }
  double bottom() const { return y + height; }

  bool isEmpty() const { return !(width > 0) || !(height > 0); }

  // Half-open: the right and bottom edges lie outside.
  bool contains(double px, double py) const { return px >= x && py >= y && px < x + width && py < y + height; }
  bool containsPoint(const Point& p) const { return contains(p.x, p.y); }

  // The smallest rectangle holding both; an empty side does not count.
  Rectangle unionWith(const Rectangle& other) const {
    if (isEmpty()) return other;
    if (other.isEmpty()) return *this;
    double l = std::min(x, other.x), t = std::min(y, other.y);
    double r = std::max(right(), other.right()), b = std::max(bottom(), other.bottom());
    return {l, t, r - l, b - t};
  }

  // The overlap of both; empty (all zero) when they do not overlap.
  Rectangle intersection(const Rectangle& other) const {
    double l = std::max(x, other.x), t = std::max(y, other.y);
    double r = std::min(right(), other.right()), b = std::min(bottom(), other.bottom());
    if (!(r > l) || !(b > t)) return {};
    return {l, t, r - l, b - t};
  }

  bool intersects(const Rectangle& other) const { return !intersection(other).isEmpty(); }

  void inflate(double dx, double dy) {
    x -= dx;
    y -= dy;
    width += 2 * dx;
    height += 2 * dy;
  }

  bool operator==(const Rectangle& other) const = default;
};

}  // namespace openfl::geom
