#pragma once
// An event: its type text, whether it bubbles up the display list and whether its
// default can be prevented, and where its dispatch is (phase, target, current target).

#include <string>

#include "openfl/events/EventPhase.h"

namespace openfl::events {

class EventDispatcher;

class Event {
 public:
  static constexpr const char* ADDED = "added";
  static constexpr const char* ADDED_TO_STAGE = "addedToStage";
  static constexpr const char* COMPLETE = "complete";
  static constexpr const char* ENTER_FRAME = "enterFrame";
  static constexpr const char* FULLSCREEN = "fullScreen";
  static constexpr const char* REMOVED = "removed";
  static constexpr const char* REMOVED_FROM_STAGE = "removedFromStage";
  static constexpr const char* RESIZE = "resize";
  static constexpr const char* SOUND_COMPLETE = "soundComplete";

  explicit Event(std::string type, bool bubbles = false, bool cancelable = false);
  virtual ~Event();

  const std::string& type() const { return type_; }
  bool bubbles() const { return bubbles_; }
  bool cancelable() const { return cancelable_; }

  EventPhase eventPhase() const { return phase_; }
  // The object the event was sent to, and the one whose listeners run now.
  EventDispatcher* target() const { return target_; }
  EventDispatcher* currentTarget() const { return currentTarget_; }

  // The remaining objects on the road get no call; the current one's listeners all run.
  void stopPropagation() { stopped_ = true; }
  // Not even the current object's remaining listeners run.
  void stopImmediatePropagation() { stopped_ = stoppedNow_ = true; }
  // Only a cancelable event's default can be prevented.
  void preventDefault() {
    if (cancelable_) defaultPrevented_ = true;
  }
  bool isDefaultPrevented() const { return defaultPrevented_; }

 private:
  friend class EventDispatcher;

  std::string type_;
  bool bubbles_;
  bool cancelable_;
  EventPhase phase_ = EventPhase::AT_TARGET;
  EventDispatcher* target_ = nullptr;
  EventDispatcher* currentTarget_ = nullptr;
  bool stopped_ = false;
  bool stoppedNow_ = false;
  bool defaultPrevented_ = false;
};

}  // namespace openfl::events
