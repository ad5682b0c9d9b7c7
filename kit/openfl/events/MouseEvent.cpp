/*
 * Builds a mouse event with local coordinates and button state; the stage coordinates start at
 * zero.
 */
#include "openfl/events/MouseEvent.h"

namespace openfl::events {

MouseEvent::MouseEvent(std::string type, bool bubbles, bool cancelable, double localX, double localY, bool buttonDown)
    : Event(std::move(type), bubbles, cancelable), localX(localX), localY(localY), buttonDown(buttonDown) {}

}  // namespace openfl::events
