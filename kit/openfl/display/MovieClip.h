#pragma once
// A sprite with a timeline. The clip owns the playhead (frames count from 1), the
// playing flag, the time carried between steps and the frame scripts; its Timeline
// shows each frame it enters. A clip without a timeline has one frame.
//
// Playing moves on by elapsed time at the timeline's frame rate, a whole number of
// milliseconds per frame (1000 / rate, truncated): 0, 1 or several frames a step,
// wrapping past the last frame to frame 1. Every frame entered, passed-over ones
// included, runs its script; a script that moves the playhead or stops the clip
// ends that step. A goto runs the target frame's script inside the call.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "openfl/display/Sprite.h"
#include "openfl/display/Timeline.h"

namespace openfl::display {

class MovieClip : public Sprite {
 public:
  using FrameScript = std::function<void()>;

  // An empty clip of one frame.
  MovieClip();
  // Takes the timeline, which makes its objects and shows frame 1; the clip plays.
  explicit MovieClip(std::unique_ptr<Timeline> timeline);
  ~MovieClip() override;

  int currentFrame() const { return currentFrame_; }
  int totalFrames() const;
  bool isPlaying() const { return playing_; }
  // The label on the current frame, else none.
  std::optional<std::string> currentFrameLabel() const;
  // The last label at or before the current frame, else none.
  std::optional<std::string> currentLabel() const;
  std::vector<FrameLabel> currentLabels() const;
  const Timeline* timeline() const { return timeline_.get(); }

  void play();
  void stop();
  // Frame numbers are clamped to 1..totalFrames; an unknown label raises.
  void gotoAndPlay(int frame);
  void gotoAndPlay(const std::string& label);
  void gotoAndStop(int frame);
  void gotoAndStop(const std::string& label);
  // One frame on or back and stop; at the end (or the start) the clip only stops.
  void nextFrame();
  void prevFrame();

  // The script for a 0-based frame index: one per frame, the later wins, an empty
  // function removes it, a negative index is ignored.
  void addFrameScript(int index, FrameScript script);

  // Moves a playing clip on by the milliseconds elapsed (the stage calls it each frame).
  void advance(int elapsedMs);

 private:
  int frameOfLabel(const std::string& label) const;
  // Shows the frame and runs its script.
  void enter(int frame);
  void goTo(int frame);

  std::unique_ptr<Timeline> timeline_;
  int currentFrame_ = 1;
  bool playing_ = false;
  int carriedMs_ = 0;
  // Counts playhead moves, so a step sees whether a script moved it.
  unsigned moves_ = 0;
  std::map<int, FrameScript> scripts_;  // by 0-based frame index
};

}  // namespace openfl::display
