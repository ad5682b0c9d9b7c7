/*
 * Tests lime::app's Future, Promise and Event. Listeners added to a settled future run at once,
 * and a promise settles only once, ignoring later progress or results. Events run handlers by
 * priority, with one-shot handlers and removal during dispatch. follow relays one promise's
 * progress and its mapped outcome to another.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lime/app/Event.h"
#include "lime/app/Future.h"

using lime::app::Future;
using lime::app::Promise;

TEST(Future, ListenersRunAtOnceWhenSettledOtherwiseOnSettling) {
  std::vector<std::string> seen;
  auto done = Future<int>::withValue(7);
  // The future already holds 7, so onComplete runs during the call and onError never runs.
  done.onComplete([&](int v) { seen.push_back("value " + std::to_string(v)); }).onError([&](const runtime::Dynamic&) {
    seen.push_back("error");
  });
  EXPECT_EQ(seen, std::vector<std::string>{"value 7"});

  Promise<int> promise;
  Future<int> future = promise.future();
  future.onProgress([&](int l, int t) { seen.push_back(std::to_string(l) + "/" + std::to_string(t)); })
      .onError([&](const runtime::Dynamic& e) { seen.push_back("error " + e.toString()); });
  promise.progress(1, 2);
  promise.error(runtime::Dynamic("boom"));
  promise.complete(3);  // ignored: already settled
  promise.progress(2, 2);
  // Added after the error, this listener runs at once with the stored error.
  future.onError([&](const runtime::Dynamic& e) { seen.push_back("late " + e.toString()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"value 7", "1/2", "error boom", "late boom"}));
}

TEST(Event, PriorityOnceAndRemovalDuringDispatch) {
  lime::app::Event<int> event;
  std::vector<std::string> seen;
  // Captured by reference, so the high-priority handler removes the handle that is assigned a few
  // lines below.
  lime::app::Event<int>::Handle second = 0;
  event.add([&](int v) { seen.push_back("low " + std::to_string(v)); });
  // Priority 5 runs before the default handlers even though it was added second. It removes
  // `second` on the first dispatch, before that handler's turn, so "removed" never appears.
  event.add(
      [&](int v) {
        seen.push_back("high " + std::to_string(v));
        event.remove(second);
      },
      false, 5);
  second = event.add([&](int) { seen.push_back("removed"); });
  // Passing true makes this a one-shot handler: it runs on the first dispatch only.
  event.add([&](int) { seen.push_back("once"); }, true);
  event.dispatch(1);
  event.dispatch(2);
  EXPECT_EQ(seen, (std::vector<std::string>{"high 1", "low 1", "once", "high 2", "low 2"}));
}

TEST(PromiseFollow, RelaysProgressTheMappedValueOrTheError) {
  for (bool fails : {false, true}) {
    Promise<int> source;
    Promise<std::string> relay;
    // A source value of 21 arrives as "42"; an error passes through unchanged.
    relay.follow(source.future(), [](const int& value) { return std::to_string(value * 2); });
    std::vector<std::string> seen;
    Future<std::string> relayed = relay.future();
    relayed
        .onProgress(
            [&](int loaded, int total) { seen.push_back(std::to_string(loaded) + "/" + std::to_string(total)); })
        .onComplete([&](const std::string& value) { seen.push_back("value " + value); })
        .onError([&](const runtime::Dynamic& error) { seen.push_back("error " + error.toString()); });
    source.progress(1, 4);
    if (fails) {
      source.error(runtime::Dynamic(std::string("broken")));
    } else {
      source.complete(21);
    }
    source.progress(4, 4);  // after settling: nothing more
    EXPECT_EQ(seen, (std::vector<std::string>{"1/4", fails ? "error broken" : "value 42"}));
  }
}
