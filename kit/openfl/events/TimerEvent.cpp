/*
 * Passes the type and flags to the base event unchanged.
 */
#include "openfl/events/TimerEvent.h"

namespace openfl::events {

TimerEvent::TimerEvent(std::string type, bool bubbles, bool cancelable) : Event(std::move(type), bubbles, cancelable) {}

}  // namespace openfl::events
