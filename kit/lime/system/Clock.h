#pragma once
// The kit's time source in milliseconds. The event loop, frames and timers read it;
// tests replace it with a ManualClock and move time by hand.

#include <atomic>
#include <chrono>
#include <memory>

namespace lime::system {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual double now() const = 0;
};

class SteadyClock final : public Clock {
 public:
  SteadyClock() : start_(std::chrono::steady_clock::now()) {}
  double now() const override {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_).count();
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

// Moved by hand. The loop still passes its true timeouts to the waker, so a test's
// waker hook sees how long the loop meant to sleep and moves the clock that far.
class ManualClock final : public Clock {
 public:
  explicit ManualClock(double start = 0) : now_(start) {}
  double now() const override { return now_.load(); }
  void set(double milliseconds) { now_.store(milliseconds); }
  void advance(double milliseconds) { now_.store(now_.load() + milliseconds); }

 private:
  std::atomic<double> now_;
};

}  // namespace lime::system
