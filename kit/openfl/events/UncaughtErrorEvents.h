#pragma once
// Where uncaught errors are announced; the stage shares one with the root clip's
// loader information.

#include "openfl/events/EventDispatcher.h"

namespace openfl::events {

class UncaughtErrorEvents : public EventDispatcher {
 public:
  UncaughtErrorEvents();
  ~UncaughtErrorEvents() override;

  // True while at least one "uncaughtError" listener is registered: only then are
  // errors caught to be announced here.
  bool __enabled() const;
};

}  // namespace openfl::events
