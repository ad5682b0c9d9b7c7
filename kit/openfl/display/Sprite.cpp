#include "openfl/display/Sprite.h"

namespace openfl::display {

Sprite::Sprite() { graphics_.shown_.value = true; }
Sprite::~Sprite() = default;

geom::Rectangle Sprite::ownBounds() const { return graphics_.bounds(); }

bool Sprite::hitTestOwn(double localX, double localY, bool shape) const {
  if (graphics_.empty()) return false;
  return shape ? graphics_.hitTestFill(localX, localY) : graphics_.bounds().contains(localX, localY);
}

}  // namespace openfl::display
