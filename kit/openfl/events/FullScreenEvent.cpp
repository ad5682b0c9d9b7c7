/*
 * Builds a full-screen event, adding the mode flag and the interactive flag to the base event.
 */
#include "openfl/events/FullScreenEvent.h"

namespace openfl::events {

FullScreenEvent::FullScreenEvent(std::string type, bool bubbles, bool cancelable, bool fullScreen, bool interactive)
    : Event(std::move(type), bubbles, cancelable), fullScreen_(fullScreen), interactive_(interactive) {}

}  // namespace openfl::events
