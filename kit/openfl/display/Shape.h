#pragma once
// A drawing and nothing else: no children, no mouse input of its own.

#include "openfl/display/DisplayObject.h"
#include "openfl/display/Graphics.h"

namespace openfl::display {

class Shape : public DisplayObject {
 public:
  Shape();
  ~Shape() override;

  Graphics& graphics() { return graphics_; }
  const Graphics& graphics() const { return graphics_; }

  geom::Rectangle ownBounds() const override;
  bool hitTestOwn(double localX, double localY, bool shape) const override;

 private:
  Graphics graphics_;
};

}  // namespace openfl::display
