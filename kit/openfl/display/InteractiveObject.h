#pragma once
// A display object that can be the target of mouse input.

#include "openfl/display/DisplayObject.h"

namespace openfl::display {

class InteractiveObject : public DisplayObject {
 public:
  InteractiveObject();
  ~InteractiveObject() override;

  // When false the object is never a mouse event's target (its children may be).
  bool mouseEnabled = true;
};

}  // namespace openfl::display
