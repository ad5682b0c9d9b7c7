#pragma once
// Where an event is on its road through the display list.

namespace openfl::events {

enum class EventPhase {
  CAPTURING_PHASE = 1,  // on an ancestor, root first, before the target
  AT_TARGET = 2,
  BUBBLING_PHASE = 3,  // on an ancestor, parent first, after the target
};

}  // namespace openfl::events
