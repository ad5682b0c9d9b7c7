#pragma once
// An error that no code caught, announced before the kit raises it again. Preventing
// the default keeps it from being raised.

#include <exception>

#include "openfl/events/Event.h"

namespace openfl::events {

class UncaughtErrorEvent : public Event {
 public:
  static constexpr const char* UNCAUGHT_ERROR = "uncaughtError";

  explicit UncaughtErrorEvent(std::string type = UNCAUGHT_ERROR, bool bubbles = true, bool cancelable = true,
                              std::exception_ptr error = nullptr);

  // The value that was raised.
  const std::exception_ptr& error() const { return error_; }

 private:
  std::exception_ptr error_;
};

}  // namespace openfl::events
