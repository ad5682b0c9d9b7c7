#pragma once
// When the next frame is due. Deadlines lie on a fixed grid, start + n * period, so
// late wake-ups never add up to drift. A frame drawn a whole period or more late
// does not make the loop burst through the frames it missed: the next deadline is
// the first grid point after the time that frame was drawn.

#include <cmath>
#include <cstdint>

namespace lime::app {

class FrameScheduler {
 public:
  // Frames at framesPerSecond from now on, the first one due at once. Zero or less:
  // no frames.
  void start(double now, double framesPerSecond) {
    active_ = framesPerSecond > 0 && std::isfinite(framesPerSecond);
    rate_ = active_ ? framesPerSecond : 0;
    origin_ = now;
    index_ = 0;
  }

  // A new rate takes effect one new period after now.
  void changeRate(double now, double framesPerSecond) {
    start(now, framesPerSecond);
    if (active_) index_ = 1;
  }

  // index * 1000 / rate rather than index * period: whole-millisecond deadlines
  // (frame 240 at 30/s is 8000 ms) come out exact.
  double deadline() const { return active_ ? origin_ + double(index_) * 1000.0 / rate_ : origin_; }
  bool due(double now) const { return active_ && now >= deadline(); }

  // Milliseconds until the next frame: 0 when due, negative when there are no frames.
  double timeUntilNext(double now) const {
    if (!active_) return -1;
    double left = deadline() - now;
    return left > 0 ? left : 0;
  }

  // Called once a frame drawn at `now` is done.
  void frameDone(double now) {
    std::int64_t next = index_ + 1;
    std::int64_t afterNow = std::int64_t(std::floor((now - origin_) * rate_ / 1000.0)) + 1;
    index_ = next > afterNow ? next : afterNow;
  }

 private:
  bool active_ = false;
  double rate_ = 0;
  double origin_ = 0;
  std::int64_t index_ = 0;
};

}  // namespace lime::app
