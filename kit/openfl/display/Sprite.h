#pragma once
// A container with a drawing of its own under its children.

#include "openfl/display/DisplayObjectContainer.h"
#include "openfl/display/Graphics.h"

namespace openfl::display {

class Sprite : public DisplayObjectContainer {
 public:
  Sprite();
  ~Sprite() override;

  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }

  // With buttonMode the pointing hand shows over the sprite (when useHandCursor).
  bool buttonMode = false;
  bool useHandCursor = true;

  geom::Rectangle ownBounds() const override;
  bool hitTestOwn(double localX, double localY, bool shape) const override;

 private:
  Graphics graphics_;
};

}  // namespace openfl::display
