// Timers against the kit's clock, ticked by the application's loop.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lime/ui/Window.h"
#include "openfl/display/Application.h"
#include "openfl/events/TimerEvent.h"
#include "openfl/utils/Timer.h"
#include "support/HeadlessApp.h"

namespace vesk::test {
namespace {

using openfl::events::Event;
using openfl::events::TimerEvent;
using openfl::utils::Timer;

class TimerTest : public HeadlessApp {
 protected:
  TimerTest() {
    runtime::Dynamic attributes = runtime::Dynamic::object();
    attributes.set("frameRate", 100);  // a pass every 10 ms
    app.createWindow(attributes);
    app.step();
  }
  // Runs the loop's passes until the clock reads `until`.
  void runUntil(double until) {
    while (clock->now() < until) {
      clock->advance(std::max(app.timeUntilNextFrame(), 1.0));
      app.step();
    }
  }
  // Records each event as "type@time".
  void record(Timer& timer) {
    for (const char* type : {TimerEvent::TIMER, TimerEvent::TIMER_COMPLETE}) {
      timer.addEventListener(type, [this, &timer](Event& event) {
        log.push_back(event.type() + "@" + std::to_string(int(clock->now())) + "#" +
                      std::to_string(timer.currentCount()));
      });
    }
  }

  openfl::display::Application app;
  std::vector<std::string> log;
};

TEST_F(TimerTest, TicksEveryDelayAndTheLastOneCompletes) {
  auto timer = std::make_shared<Timer>(100, 3);
  record(*timer);
  runUntil(50);
  timer->start();
  runUntil(1000);
  EXPECT_EQ(log, (std::vector<std::string>{"timer@150#1", "timer@250#2", "timer@350#3", "timerComplete@350#3"}));
  EXPECT_FALSE(timer->running());
  EXPECT_EQ(timer->currentCount(), 3);
}

TEST_F(TimerTest, StartWhileRunningStopAndReset) {
  auto timer = std::make_shared<Timer>(100, 0);
  record(*timer);
  timer->start();
  runUntil(150);
  timer->start();  // ignored: the next tick stays at 200
  runUntil(210);
  timer->stop();
  runUntil(500);
  EXPECT_EQ(timer->currentCount(), 2);  // stop keeps the count
  timer->start();                       // first tick 100 ms after this start
  runUntil(610);
  EXPECT_EQ(log, (std::vector<std::string>{"timer@100#1", "timer@200#2", "timer@600#3"}));
  timer->reset();
  EXPECT_FALSE(timer->running());
  EXPECT_EQ(timer->currentCount(), 0);
}

TEST_F(TimerTest, AtMostOneTickAPassHoweverLateThePass) {
  auto timer = std::make_shared<Timer>(10, 0);
  record(*timer);
  timer->start();
  clock->advance(100);  // ten delays pass before the loop runs again
  app.step();
  EXPECT_EQ(timer->currentCount(), 1);
  clock->advance(10);
  app.step();
  EXPECT_EQ(timer->currentCount(), 2);
}

TEST_F(TimerTest, TicksOnPassesBetweenFramesAndTheLoopWakesForThem) {
  app.window->setFrameRate(1);  // frames 1000 ms apart
  auto timer = std::make_shared<Timer>(100, 0);
  record(*timer);
  app.step();
  timer->start();
  // The loop sleeps until the timer is due, not until the next frame.
  EXPECT_DOUBLE_EQ(app.timeUntilNextPass(), 100);
  for (int pass = 0; pass < 3; ++pass) {
    clock->advance(app.timeUntilNextPass());
    app.step();
  }
  EXPECT_EQ(log, (std::vector<std::string>{"timer@100#1", "timer@200#2", "timer@300#3"}));
  timer->stop();
  EXPECT_DOUBLE_EQ(app.timeUntilNextPass(), app.timeUntilNextFrame());
}

TEST_F(TimerTest, ATimerGoneWhileRunningIsForgotten) {
  {
    Timer timer(10, 0);
    timer.start();
  }
  runUntil(100);  // the sanitizer build catches a touch of the gone timer
  // Nothing is due any more: the loop sleeps until the next frame again.
  EXPECT_DOUBLE_EQ(app.timeUntilNextPass(), app.timeUntilNextFrame());
}

}  // namespace
}  // namespace vesk::test
