/*
 * A sprite's own bounds and hit test come from its drawing, which the constructor marks as shown.
 */
#include "openfl/display/Sprite.h"

namespace openfl::display {

Sprite::Sprite() { graphics_.shown_.value = true; }
Sprite::~Sprite() = default;

geom::Rectangle Sprite::ownBounds() const { return graphics_.bounds(); }

bool Sprite::hitTestOwn(double localX, double localY, bool shape) const {
  return graphics_.hitTest(localX, localY, shape);
}

}  // namespace openfl::display
