#pragma once
// A mouse event: where it happened, on the stage and in the current target's space.

#include "openfl/events/Event.h"

namespace openfl::events {

class MouseEvent : public Event {
 public:
  static constexpr const char* CLICK = "click";
  static constexpr const char* MOUSE_DOWN = "mouseDown";
  static constexpr const char* MOUSE_MOVE = "mouseMove";
  static constexpr const char* MOUSE_OUT = "mouseOut";
  static constexpr const char* MOUSE_OVER = "mouseOver";
  static constexpr const char* MOUSE_UP = "mouseUp";
  static constexpr const char* ROLL_OUT = "rollOut";
  static constexpr const char* ROLL_OVER = "rollOver";

  // Mouse events bubble, except rollOver and rollOut.
  explicit MouseEvent(std::string type, bool bubbles = true, bool cancelable = false, double localX = 0,
                      double localY = 0, bool buttonDown = false);

  double localX = 0;
  double localY = 0;
  double stageX = 0;
  double stageY = 0;
  bool buttonDown = false;
};

}  // namespace openfl::events
