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
  // A manual clock never moves by itself, so the loop must not wait for time to pass.
  virtual bool isManual() const { return false; }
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

class ManualClock final : public Clock {
 public:
  explicit ManualClock(double start = 0) : now_(start) {}
  double now() const override { return now_.load(); }
  bool isManual() const override { return true; }
  void set(double milliseconds) { now_.store(milliseconds); }
  void advance(double milliseconds) { now_.store(now_.load() + milliseconds); }

 private:
  std::atomic<double> now_;
};

}  // namespace lime::system
