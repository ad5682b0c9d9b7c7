#include "openfl/utils/Timer.h"

#include <algorithm>

#include "lime/app/EventLoop.h"
#include "openfl/events/TimerEvent.h"

namespace openfl::utils {

namespace {
// The running timers in the order they started; only the loop thread touches it.
// Never destroyed: a timer held by a static (the application's display tree) may
// stop itself during the process's exit, after function statics are gone.
std::vector<Timer*>& runningTimers() {
  static auto* timers = new std::vector<Timer*>;
  return *timers;
}
}  // namespace

Timer::Timer(double delay, int repeatCount) : delay_(delay), repeatCount_(repeatCount) {}

Timer::~Timer() { stop(); }

double Timer::now() {
  static lime::system::SteadyClock fallback;
  auto* loop = lime::app::EventLoop::current();
  return loop ? loop->clock().now() : fallback.now();
}

void Timer::setRepeatCount(int repeatCount) {
  repeatCount_ = repeatCount;
  if (running_ && repeatCount_ > 0 && currentCount_ >= repeatCount_) stop();
}

void Timer::start() {
  if (running_) return;
  running_ = true;
  due_ = now() + delay_;
  runningTimers().push_back(this);
}

void Timer::stop() {
  if (!running_) return;
  running_ = false;
  auto& timers = runningTimers();
  timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void Timer::reset() {
  stop();
  currentCount_ = 0;
}

void Timer::tickDue(double now) {
  // A listener may start, stop or destroy timers: each is looked up again before it ticks.
  std::vector<Timer*> timers = runningTimers();
  for (Timer* timer : timers) {
    const auto& current = runningTimers();
    if (std::find(current.begin(), current.end(), timer) == current.end()) continue;
    if (now >= timer->due_) timer->tick();
  }
}

double Timer::nextDue() {
  double earliest = -1;
  for (Timer* timer : runningTimers())
    if (earliest < 0 || timer->due_ < earliest) earliest = timer->due_;
  return earliest;
}

void Timer::tick() {
  // Held while its listeners run, when shared.
  auto hold = weak_from_this().lock();
  due_ += delay_;
  ++currentCount_;
  bool last = repeatCount_ > 0 && currentCount_ >= repeatCount_;
  if (last) stop();
  events::TimerEvent timer(events::TimerEvent::TIMER);
  dispatchEvent(timer);
  if (!last) return;
  events::TimerEvent complete(events::TimerEvent::TIMER_COMPLETE);
  dispatchEvent(complete);
}

}  // namespace openfl::utils
