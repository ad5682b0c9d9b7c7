/*
 * Runs the playhead of a movie clip. Every move to a frame goes through enter, which marks the
 * display changed, lets the timeline show the frame and runs that frame's script. Gotos pass
 * through goTo, which counts the move and clamps the frame. advance gathers elapsed milliseconds
 * and enters each frame they cover, stopping early when a script stops the clip or moves the
 * playhead.
 */
#include "openfl/display/MovieClip.h"

#include <algorithm>

#include "openfl/display/DisplayRevision.h"
#include "runtime/Error.h"

namespace openfl::display {

MovieClip::MovieClip() = default;

// Without a timeline the clip stays stopped on its single frame.
MovieClip::MovieClip(std::unique_ptr<Timeline> timeline) : timeline_(std::move(timeline)) {
  if (!timeline_) return;
  playing_ = true;
  timeline_->attach(*this);
}

MovieClip::~MovieClip() = default;

// Never less than 1, even if the timeline reports no frames.
int MovieClip::totalFrames() const { return timeline_ ? std::max(timeline_->totalFrames(), 1) : 1; }

std::optional<std::string> MovieClip::currentFrameLabel() const {
  for (const auto& label : currentLabels()) {
    if (label.frame == currentFrame_) return label.name;
  }
  return std::nullopt;
}

std::optional<std::string> MovieClip::currentLabel() const {
  std::optional<std::string> last;
  for (const auto& label : currentLabels()) {
    // Labels are taken in the timeline's list order, and the last one at or before the playhead
    // wins.
    if (label.frame <= currentFrame_) last = label.name;
  }
  return last;
}

std::vector<FrameLabel> MovieClip::currentLabels() const {
  if (!timeline_) return {};
  return timeline_->labels();
}

int MovieClip::frameOfLabel(const std::string& label) const {
  if (timeline_) {
    for (const auto& each : timeline_->labels()) {
      if (each.name == label) return each.frame;
    }
  }
  throw runtime::Error("Frame label \"" + label + "\" not found in the movie clip");
}

void MovieClip::play() {
  if (playing_) return;
  playing_ = true;
  // Time spent stopped does not count towards the next frame.
  carriedMs_ = 0;
}

void MovieClip::stop() { playing_ = false; }

void MovieClip::gotoAndPlay(int frame) {
  // Playing starts before the jump, so a stop in the target frame's script stays in force.
  play();
  goTo(frame);
}

void MovieClip::gotoAndPlay(const std::string& label) { gotoAndPlay(frameOfLabel(label)); }

void MovieClip::gotoAndStop(int frame) {
  stop();
  goTo(frame);
}

void MovieClip::gotoAndStop(const std::string& label) { gotoAndStop(frameOfLabel(label)); }

void MovieClip::nextFrame() {
  stop();
  if (currentFrame_ < totalFrames()) goTo(currentFrame_ + 1);
}

void MovieClip::prevFrame() {
  stop();
  if (currentFrame_ > 1) goTo(currentFrame_ - 1);
}

void MovieClip::goTo(int frame) {
  // advance compares this count to see whether a script moved the playhead.
  ++moves_;
  enter(std::clamp(frame, 1, totalFrames()));
}

void MovieClip::enter(int frame) {
  // What a timeline shows may live beyond the watched fields of its objects.
  if (currentFrame_ != frame) DisplayRevision::changed();
  currentFrame_ = frame;
  if (timeline_) timeline_->enterFrame(frame);
  // Scripts are keyed by 0-based index, hence frame − 1.
  auto script = scripts_.find(frame - 1);
  if (script == scripts_.end()) return;
  // The script may replace itself; the copy runs to its end.
  FrameScript run = script->second;
  run();
}

void MovieClip::addFrameScript(int index, FrameScript script) {
  if (index < 0) return;
  if (script)
    scripts_[index] = std::move(script);
  else
    scripts_.erase(index);
}

void MovieClip::advance(int elapsedMs) {
  if (!playing_ || !timeline_) return;
  double rate = timeline_->frameRate();
  if (!(rate > 0)) return;
  // Rates above 1000 frames a second still take a millisecond a frame.
  int frameMs = std::max(1, static_cast<int>(1000.0 / rate));
  // Negative elapsed time adds nothing. At 24 frames a second a frame takes 41 ms, so 100 ms
  // enters 2 frames and carries 18 ms.
  carriedMs_ += std::max(elapsedMs, 0);
  int frames = carriedMs_ / frameMs;
  carriedMs_ -= frames * frameMs;
  for (; frames > 0; --frames) {
    unsigned moves = moves_;
    // Past the last frame, the playhead wraps to frame 1.
    enter(currentFrame_ < totalFrames() ? currentFrame_ + 1 : 1);
    // The rest of this step's frames are dropped.
    if (!playing_ || moves_ != moves) return;
  }
}

}  // namespace openfl::display
