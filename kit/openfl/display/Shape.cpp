#include "openfl/display/Shape.h"

namespace openfl::display {

Shape::Shape() { graphics_.shown_.value = true; }
Shape::~Shape() = default;

geom::Rectangle Shape::ownBounds() const { return graphics_.bounds(); }

bool Shape::hitTestOwn(double localX, double localY, bool shape) const {
  if (graphics_.empty()) return false;
  return shape ? graphics_.hitTestFill(localX, localY) : graphics_.bounds().contains(localX, localY);
}

}  // namespace openfl::display
