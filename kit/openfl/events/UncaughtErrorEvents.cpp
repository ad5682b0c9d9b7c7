/*
 * A dispatcher for uncaught errors; catching counts as on only while an uncaughtError listener is
 * registered.
 */
#include "openfl/events/UncaughtErrorEvents.h"

#include "openfl/events/UncaughtErrorEvent.h"

namespace openfl::events {

UncaughtErrorEvents::UncaughtErrorEvents() = default;
UncaughtErrorEvents::~UncaughtErrorEvents() = default;

bool UncaughtErrorEvents::__enabled() const { return hasEventListener(UncaughtErrorEvent::UNCAUGHT_ERROR); }

}  // namespace openfl::events
