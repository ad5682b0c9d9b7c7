/*
 * Stores the event's type and flags; dispatch state starts at its defaults.
 */
#include "openfl/events/Event.h"

namespace openfl::events {

Event::Event(std::string type, bool bubbles, bool cancelable)
    : type_(std::move(type)), bubbles_(bubbles), cancelable_(cancelable) {}

Event::~Event() = default;

}  // namespace openfl::events
