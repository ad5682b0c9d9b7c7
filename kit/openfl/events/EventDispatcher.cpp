/*
 * Keeps a list of shared listener entries for each type, sorted by priority, and sends events
 * through them. dispatchEvent fixes the road of ancestors from eventParent, then calls
 * runListeners on each object for each phase. runListeners walks a copy of the list, and each
 * entry has a removed flag that removeEventListener sets, so a removal made during a run is still
 * seen. Weak entries are dropped only when a run finds their object gone.
 */
#include "openfl/events/EventDispatcher.h"

#include <algorithm>

namespace openfl::events {

EventDispatcher::EventDispatcher() = default;
EventDispatcher::~EventDispatcher() = default;

void EventDispatcher::addEventListener(const std::string& type, EventListener listener, bool useCapture, int priority,
                                       bool useWeakReference) {
  Entries& entries = listeners_[type];
  for (const auto& entry : entries) {
    // The same phase and the same listener identity mean it is already registered, and the earlier
    // priority stays.
    if (entry->useCapture == useCapture && entry->listener == listener) return;
  }
  auto entry = std::make_shared<Entry>(Entry{std::move(listener), useCapture, priority, {}});
  // The owner moves into a weak_ptr, so being registered no longer keeps the object alive.
  if (useWeakReference && entry->listener.owner_) {
    entry->lifetime = entry->listener.owner_;
    entry->weak = true;
    entry->listener.owner_.reset();
  }
  // The new entry goes before the first lower priority, so equal priorities keep the order they
  // were added in. For example, adding a 3 to priorities 5,0,0 gives 5,3,0,0.
  auto at = std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e->priority < priority; });
  entries.insert(at, std::move(entry));
}

void EventDispatcher::removeEventListener(const std::string& type, const EventListener& listener, bool useCapture) {
  auto found = listeners_.find(type);
  if (found == listeners_.end()) return;
  Entries& entries = found->second;
  auto at = std::find_if(entries.begin(), entries.end(),
                         [&](const auto& e) { return e->useCapture == useCapture && e->listener == listener; });
  if (at == entries.end()) return;
  (*at)->removed = true;  // a dispatch in progress holds a copy of the list
  entries.erase(at);
  // Dropping an empty list keeps hasEventListener false for that type.
  if (entries.empty()) listeners_.erase(found);
}

bool EventDispatcher::hasEventListener(const std::string& type) const {
  auto found = listeners_.find(type);
  return found != listeners_.end() && !found->second.empty();
}

bool EventDispatcher::willTrigger(const std::string& type) const {
  for (const EventDispatcher* at = this; at; at = at->eventParent()) {
    if (at->hasEventListener(type)) return true;
  }
  return false;
}

bool EventDispatcher::dispatchEvent(Event& event) {
  event.target_ = this;
  // Flags left over from an earlier dispatch would otherwise stop or cancel this one.
  event.stopped_ = event.stoppedNow_ = event.defaultPrevented_ = false;

  // The road is fixed when dispatch starts; the objects on it are held alive while
  // listeners run, since a listener may take them out of the list.
  std::vector<std::shared_ptr<EventDispatcher>> holds;
  std::vector<EventDispatcher*> ancestors;
  for (EventDispatcher* at = eventParent(); at; at = at->eventParent()) {
    ancestors.push_back(at);
    // Objects not owned by a shared_ptr are still walked but are not held.
    if (auto held = at->weak_from_this().lock()) holds.push_back(std::move(held));
  }
  if (auto self = weak_from_this().lock()) holds.push_back(std::move(self));

  event.phase_ = EventPhase::CAPTURING_PHASE;
  // Ancestors are stored parent first, so capture walks them in reverse: the grandparent, then the
  // parent.
  for (auto at = ancestors.rbegin(); at != ancestors.rend() && !event.stopped_; ++at) {
    (*at)->runListeners(event, true);
  }
  if (!event.stopped_) {
    event.phase_ = EventPhase::AT_TARGET;
    runListeners(event, false);
  }
  if (event.bubbles_) {
    event.phase_ = EventPhase::BUBBLING_PHASE;
    // A stop in any earlier phase also skips bubbling, through this loop's condition.
    for (auto at = ancestors.begin(); at != ancestors.end() && !event.stopped_; ++at) {
      (*at)->runListeners(event, false);
    }
  }
  event.currentTarget_ = nullptr;
  return !event.defaultPrevented_;
}

void EventDispatcher::runListeners(Event& event, bool capture) {
  auto found = listeners_.find(event.type_);
  if (found == listeners_.end()) return;
  event.currentTarget_ = this;
  // Listeners added while this runs wait for the next dispatch; removed ones are skipped.
  Entries snapshot = found->second;
  for (const auto& entry : snapshot) {
    if (event.stoppedNow_) return;
    if (entry->removed || entry->useCapture != capture) continue;
    std::shared_ptr<void> alive;
    if (entry->weak) {
      // Holding the lock keeps the object alive through its call.
      alive = entry->lifetime.lock();
      if (!alive) {
        // The loop runs over a copy, so removing the expired entry here does not disturb it.
        removeEventListener(event.type_, entry->listener, entry->useCapture);
        continue;
      }
    }
    entry->listener.function_(event);
  }
}

}  // namespace openfl::events
