#pragma once
// A timer on the kit's clock: every `delay` milliseconds after start() it sends
// "timer"; with a repeat count (0: without end) the last tick stops it and sends
// "timer" then "timerComplete". Ticks are counted on the running loop's passes: at
// most one per timer a pass, however late the pass.

#include <vector>

#include "openfl/events/EventDispatcher.h"

namespace openfl::display {
class Application;
}

namespace openfl::utils {

class Timer : public events::EventDispatcher {
 public:
  explicit Timer(double delay, int repeatCount = 0);
  ~Timer() override;

  double delay() const { return delay_; }
  // Takes effect from the next tick on.
  void setDelay(double delay) { delay_ = delay; }
  int repeatCount() const { return repeatCount_; }
  void setRepeatCount(int repeatCount);
  int currentCount() const { return currentCount_; }
  bool running() const { return running_; }

  // Ignored while running; the first tick comes `delay` after this call.
  void start();
  // Keeps the count.
  void stop();
  // Stops and sets the count back to 0.
  void reset();

 private:
  friend class display::Application;

  // Ticks every running timer that is due at `now`, once each.
  static void tickDue(double now);
  // When the earliest running timer is due (kit clock); negative with none running.
  static double nextDue();
  static double now();
  void tick();

  double delay_;
  int repeatCount_;
  int currentCount_ = 0;
  bool running_ = false;
  double due_ = 0;
};

}  // namespace openfl::utils
