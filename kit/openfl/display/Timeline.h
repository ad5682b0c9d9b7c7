#pragma once
// The seam between a movie clip and the frames it plays. The clip owns the playhead,
// the playing flag, the time carried between steps and the frame scripts; the
// timeline knows what each frame shows.

#include <string>
#include <vector>

namespace openfl::display {

class MovieClip;

struct FrameLabel {
  std::string name;
  int frame;  // counted from 1
};

// One movie clip's timeline: made per clip from frame data shared read-only by every clip of the
// same symbol; it holds only this clip's own state (its display objects per placement, the frame
// entered last), never a copy of the frames.
class Timeline {
 public:
  virtual ~Timeline() = default;
  virtual double frameRate() const = 0;                       // frames per second; <= 0: never advances by time
  virtual int totalFrames() const = 0;                        // at least 1
  virtual const std::vector<FrameLabel>& labels() const = 0;  // in frame order (one scene, named "")
  // Once, when the clip takes the timeline: make the display objects of every placement, then enter frame 1.
  virtual void attach(MovieClip& clip) = 0;
  // Show frame n (1..totalFrames) on the attached clip: put its active objects, sorted by depth, as the
  // clip's first children through the public container operations (code-added children stay above),
  // take out the ones no longer active, set masks.
  virtual void enterFrame(int frame) = 0;
};

}  // namespace openfl::display
