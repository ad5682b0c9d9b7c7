// Listener registration and the three phases of dispatch, over a hand-made chain of
// dispatchers (display objects supply the same chain through their parents).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "openfl/events/EventDispatcher.h"
#include "openfl/events/MouseEvent.h"
#include "openfl/events/UncaughtErrorEvent.h"
#include "openfl/events/UncaughtErrorEvents.h"

namespace {

using openfl::events::Event;
using openfl::events::EventDispatcher;
using openfl::events::EventListener;
using openfl::events::EventPhase;

// A dispatcher whose eventParent() returns the raw parent it was given, giving dispatch a chain to
// capture down and bubble up; it does not own that parent, so each case keeps root, mid and leaf
// alive on the stack throughout.
class Node : public EventDispatcher {
 public:
  explicit Node(std::string name, Node* parent = nullptr) : name(std::move(name)), parent(parent) {}
  std::string name;
  Node* parent;

 protected:
  EventDispatcher* eventParent() const override { return parent; }
};

// Two listener methods on one object, so registrations can be told apart by method as well as by
// object.
class Recorder {
 public:
  void onEvent(Event& event) { seen.push_back(event.type()); }
  void onOther(Event& event) { seen.push_back("other:" + event.type()); }
  std::vector<std::string> seen;
};

// Maps each phase to the word used in the expected marks; "?" is returned only for a value outside
// the three cases.
std::string phaseName(EventPhase phase) {
  switch (phase) {
    case EventPhase::CAPTURING_PHASE:
      return "capture";
    case EventPhase::AT_TARGET:
      return "target";
    case EventPhase::BUBBLING_PHASE:
      return "bubble";
  }
  return "?";
}

// A listener built from object and method is identified by that pair: the same pair added twice is
// registered once, another method of the same object is a separate listener, and removing one pair
// leaves the other.
TEST(EventDispatcherTest, TheSameObjectAndMethodIsRegisteredOnce) {
  EventDispatcher dispatcher;
  Recorder recorder;
  dispatcher.addEventListener("tick", EventListener(&recorder, &Recorder::onEvent));
  dispatcher.addEventListener("tick", EventListener(&recorder, &Recorder::onEvent));
  dispatcher.addEventListener("tick", EventListener(&recorder, &Recorder::onOther));
  Event event("tick");
  dispatcher.dispatchEvent(event);
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"tick", "other:tick"}));

  dispatcher.removeEventListener("tick", EventListener(&recorder, &Recorder::onEvent));
  recorder.seen.clear();
  dispatcher.dispatchEvent(event);
  EXPECT_EQ(recorder.seen, (std::vector<std::string>{"other:tick"}));
}

// A listener made from a callable takes its identity from the EventListener value, and copies
// share it, so the first dispatch counts two calls and, after the copy removes counting, the next
// counts one.
TEST(EventDispatcherTest, APlainCallableIsItsOwnListenerAndItsCopiesRemoveIt) {
  EventDispatcher dispatcher;
  int calls = 0;
  EventListener counting([&](Event&) { ++calls; });
  dispatcher.addEventListener("tick", counting);
  dispatcher.addEventListener("tick", counting);                  // same identity: skipped
  dispatcher.addEventListener("tick", [&](Event&) { ++calls; });  // a new one
  Event event("tick");
  dispatcher.dispatchEvent(event);
  EXPECT_EQ(calls, 2);
  EventListener copy = counting;
  dispatcher.removeEventListener("tick", copy);
  dispatcher.dispatchEvent(event);
  EXPECT_EQ(calls, 3);
}

// Higher priority runs first, and equal priorities keep the order of addition: b and d at 5, then
// a and c at the default.
TEST(EventDispatcherTest, PriorityThenOrderOfAddition) {
  EventDispatcher dispatcher;
  std::string order;
  dispatcher.addEventListener("e", [&](Event&) { order += "a"; });
  dispatcher.addEventListener(
      "e", [&](Event&) { order += "b"; }, false, 5);
  dispatcher.addEventListener("e", [&](Event&) { order += "c"; });
  dispatcher.addEventListener(
      "e", [&](Event&) { order += "d"; }, false, 5);
  Event event("e");
  dispatcher.dispatchEvent(event);
  EXPECT_EQ(order, "bdac");
}

TEST(EventDispatcherTest, ListenersAddedOrRemovedDuringADispatch) {
  EventDispatcher dispatcher;
  std::string order;
  EventListener second([&](Event&) { order += "2"; });
  dispatcher.addEventListener("e", [&](Event&) {
    order += "1";
    dispatcher.removeEventListener("e", second);
    dispatcher.addEventListener("e", [&](Event&) { order += "3"; });
  });
  dispatcher.addEventListener("e", second);
  Event event("e");
  dispatcher.dispatchEvent(event);
  EXPECT_EQ(order, "1");  // the removed one is skipped, the added one waits
  dispatcher.dispatchEvent(event);
  // In the second dispatch the first listener runs again and adds one more listener, which again
  // waits, so only the one added during the first dispatch runs, giving "113".
  EXPECT_EQ(order, "113");
}

// Dispatch runs capture listeners from root down to mid, then the target's non-capture listeners,
// then bubbles from mid to root only when bubbles is set.
TEST(EventDispatcherTest, PhasesAlongTheChain) {
  struct Case {
    const char* name;
    bool bubbles;
    std::string stopAt;  // "phase@node" where the listener stops propagation
    bool immediate;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      {"not bubbling", false, "", false, {"capture@root", "capture@mid", "target@leaf#1", "target@leaf#2"}},
      {"bubbling",
       true,
       "",
       false,
       {"capture@root", "capture@mid", "target@leaf#1", "target@leaf#2", "bubble@mid", "bubble@root"}},
      {"stopped in capture", true, "capture@root", false, {"capture@root"}},
      {"stopped at target runs the target's other listeners",
       true,
       "target@leaf#1",
       false,
       {"capture@root", "capture@mid", "target@leaf#1", "target@leaf#2"}},
      {"stopped at once at target", true, "target@leaf#1", true, {"capture@root", "capture@mid", "target@leaf#1"}},
      {"stopped while bubbling",
       true,
       "bubble@mid",
       false,
       {"capture@root", "capture@mid", "target@leaf#1", "target@leaf#2", "bubble@mid"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Node root("root");
    Node mid("mid", &root);
    Node leaf("leaf", &mid);
    std::vector<std::string> seen;
    auto listen = [&](Node& node, bool capture, const std::string& suffix) {
      node.addEventListener(
          "ping",
          [&, suffix, nodePtr = &node](Event& event) {
            EXPECT_EQ(event.currentTarget(), nodePtr);
            EXPECT_EQ(event.target(), &leaf);
            std::string mark = phaseName(event.eventPhase()) + "@" + nodePtr->name;
            seen.push_back(mark + suffix);
            // Comparing with and without the suffix lets stopAt name either a node or one of
            // leaf's two listeners.
            if (mark + suffix == c.stopAt || mark == c.stopAt) {
              if (c.immediate)
                event.stopImmediatePropagation();
              else
                event.stopPropagation();
            }
          },
          capture);
    };
    listen(root, true, "");
    listen(root, false, "");
    listen(mid, true, "");
    listen(mid, false, "");
    listen(leaf, false, "#1");
    listen(leaf, false, "#2");
    // A capture listener on the target itself gets no call, since none of the expected lists holds
    // its mark.
    listen(leaf, true, "#capture-on-target-never-runs");
    Event event("ping", c.bubbles);
    leaf.dispatchEvent(event);
    EXPECT_EQ(seen, c.expected);
  }
}

// preventDefault takes effect only on cancelable events: dispatchEvent returns false and
// isDefaultPrevented is true for the cancelable one, while the plain one still returns true.
TEST(EventDispatcherTest, PreventDefaultOnlyForCancelableEvents) {
  EventDispatcher dispatcher;
  dispatcher.addEventListener("e", [](Event& event) { event.preventDefault(); });
  Event plain("e");
  EXPECT_TRUE(dispatcher.dispatchEvent(plain));
  Event cancelable("e", false, true);
  EXPECT_FALSE(dispatcher.dispatchEvent(cancelable));
  EXPECT_TRUE(cancelable.isDefaultPrevented());
}

// An EventListener can wrap a method that takes a MouseEvent; dispatching a MouseEvent reaches it
// with its own fields, here stageX 12.
TEST(EventDispatcherTest, ANarrowerListenerGetsItsOwnEventType) {
  struct Clicks {
    void onClick(openfl::events::MouseEvent& event) { xs.push_back(event.stageX); }
    std::vector<double> xs;
  } clicks;
  EventDispatcher dispatcher;
  dispatcher.addEventListener("click", EventListener(&clicks, &Clicks::onClick));
  openfl::events::MouseEvent event("click");
  event.stageX = 12;
  dispatcher.dispatchEvent(event);
  EXPECT_EQ(clicks.xs, std::vector<double>{12});
}

TEST(EventDispatcherTest, AWeakListenerLetsItsObjectGoAndAStrongOneKeepsIt) {
  EventDispatcher dispatcher;
  auto weak = std::make_shared<Recorder>();
  auto strong = std::make_shared<Recorder>();
  std::weak_ptr<Recorder> weakWatch = weak, strongWatch = strong;
  // The fifth argument true registers weakly: that recorder expires at reset(), while the strongly
  // registered one stays alive until it is removed.
  dispatcher.addEventListener("e", EventListener(weak, &Recorder::onEvent), false, 0, true);
  dispatcher.addEventListener("e", EventListener(strong, &Recorder::onEvent));
  weak.reset();
  strong.reset();
  EXPECT_TRUE(weakWatch.expired());
  ASSERT_FALSE(strongWatch.expired());
  Event event("e");
  dispatcher.dispatchEvent(event);
  EXPECT_EQ(strongWatch.lock()->seen.size(), 1u);
  // A new EventListener built from the same object and method matches the registration, and
  // removing it drops the last owner of that recorder.
  dispatcher.removeEventListener("e", EventListener(strongWatch.lock(), &Recorder::onEvent));
  EXPECT_FALSE(dispatcher.hasEventListener("e"));  // the gone weak one was dropped too
  EXPECT_TRUE(strongWatch.expired());
}

// An exception from a listener propagates out of dispatchEvent, and the listener added after it
// does not run.
TEST(EventDispatcherTest, AListenerErrorLeavesTheDispatch) {
  EventDispatcher dispatcher;
  int later = 0;
  dispatcher.addEventListener("e", [](Event&) { throw std::runtime_error("boom"); });
  dispatcher.addEventListener("e", [&](Event&) { ++later; });
  Event event("e");
  EXPECT_THROW(dispatcher.dispatchEvent(event), std::runtime_error);
  EXPECT_EQ(later, 0);
}

// __enabled follows whether an UNCAUGHT_ERROR listener is registered, turning on when one is added
// and off again when it is removed.
TEST(EventDispatcherTest, UncaughtErrorEventsAreEnabledWhileSomeoneListens) {
  openfl::events::UncaughtErrorEvents errors;
  EXPECT_FALSE(errors.__enabled());
  EventListener listener([](Event&) {});
  errors.addEventListener(openfl::events::UncaughtErrorEvent::UNCAUGHT_ERROR, listener);
  EXPECT_TRUE(errors.__enabled());
  errors.removeEventListener(openfl::events::UncaughtErrorEvent::UNCAUGHT_ERROR, listener);
  EXPECT_FALSE(errors.__enabled());
}

}  // namespace
