/*
 * A shape's bounds and hit test are those of its drawing, which the constructor marks as shown.
 */
#include "openfl/display/Shape.h"

namespace openfl::display {

Shape::Shape() { graphics_.shown_.value = true; }
Shape::~Shape() = default;

geom::Rectangle Shape::ownBounds() const { return graphics_.bounds(); }

bool Shape::hitTestOwn(double localX, double localY, bool shape) const {
  return graphics_.hitTest(localX, localY, shape);
}

}  // namespace openfl::display
