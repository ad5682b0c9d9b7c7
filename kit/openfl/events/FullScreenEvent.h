#pragma once
// The window went into or out of full-screen mode.

#include "openfl/events/Event.h"

namespace openfl::events {

class FullScreenEvent : public Event {
 public:
  static constexpr const char* FULL_SCREEN = "fullScreen";

  explicit FullScreenEvent(std::string type, bool bubbles = false, bool cancelable = false, bool fullScreen = false,
                           bool interactive = false);

  bool fullScreen() const { return fullScreen_; }
  bool interactive() const { return interactive_; }

 private:
  bool fullScreen_;
  bool interactive_;
};

}  // namespace openfl::events
