#pragma once
// A timer's tick ("timer") and its end ("timerComplete").

#include "openfl/events/Event.h"

namespace openfl::events {

class TimerEvent : public Event {
 public:
  static constexpr const char* TIMER = "timer";
  static constexpr const char* TIMER_COMPLETE = "timerComplete";

  explicit TimerEvent(std::string type, bool bubbles = false, bool cancelable = false);
};

}  // namespace openfl::events
