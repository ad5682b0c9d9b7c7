/*
 * Builds an uncaught-error event that carries the raised error as an exception_ptr.
 */
#include "openfl/events/UncaughtErrorEvent.h"

namespace openfl::events {

UncaughtErrorEvent::UncaughtErrorEvent(std::string type, bool bubbles, bool cancelable, std::exception_ptr error)
    : Event(std::move(type), bubbles, cancelable), error_(std::move(error)) {}

}  // namespace openfl::events
