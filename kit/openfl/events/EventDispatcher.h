#pragma once
// Listeners by event type, and synchronous dispatch. For display objects an event
// travels the display list: a capture phase down the target's ancestors (root
// first), the target itself, and for a bubbling event a bubble phase back up.
// A listener that raises ends the dispatch: the error leaves dispatchEvent.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "openfl/events/Event.h"
#include "openfl/events/EventListener.h"

namespace openfl::events {

class EventDispatcher : public std::enable_shared_from_this<EventDispatcher> {
 public:
  EventDispatcher();
  virtual ~EventDispatcher();

  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

  // Listeners run by priority (higher first), then in the order they were added. A
  // listener already registered for the same type and phase is skipped. A weak
  // reference lets the listener's object go (listeners made from a shared_ptr).
  void addEventListener(const std::string& type, EventListener listener, bool useCapture = false, int priority = 0,
                        bool useWeakReference = false);
  void removeEventListener(const std::string& type, const EventListener& listener, bool useCapture = false);
  bool hasEventListener(const std::string& type) const;
  // Whether this object or one of its ancestors would run a listener for the type.
  bool willTrigger(const std::string& type) const;

  // Runs the listeners before it returns; false when a listener prevented the default.
  // An event sent again starts its road afresh.
  bool dispatchEvent(Event& event);

 protected:
  // The next object up an event's road (a display object's parent); null by default.
  virtual EventDispatcher* eventParent() const { return nullptr; }

 private:
  struct Entry {
    EventListener listener;
    bool useCapture;
    int priority;
    std::weak_ptr<void> lifetime;  // a weak reference's object
    bool weak = false;
    bool removed = false;
  };
  using Entries = std::vector<std::shared_ptr<Entry>>;

  // Runs this object's listeners of one phase (capture or not) until propagation stops at once.
  void runListeners(Event& event, bool capture);

  std::map<std::string, Entries, std::less<>> listeners_;
};

}  // namespace openfl::events
