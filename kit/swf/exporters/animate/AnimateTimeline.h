#pragma once
// Plays a sprite symbol's frames on one movie clip. The frames stay in the symbol,
// shared by every clip made from it; the timeline holds only this clip's display
// objects per placement, which placements are active and the frame entered last.

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "openfl/display/Timeline.h"

namespace openfl::display {
class DisplayObject;
class MovieClip;
}  // namespace openfl::display

namespace swf::exporters::animate {

class AnimateLibrary;
class AnimateSpriteSymbol;
struct AnimateFrameObject;

class AnimateTimeline : public openfl::display::Timeline {
 public:
  AnimateTimeline(std::shared_ptr<AnimateLibrary> library, std::shared_ptr<const AnimateSpriteSymbol> symbol);
  ~AnimateTimeline() override;

  double frameRate() const override;
  int totalFrames() const override;
  const std::vector<openfl::display::FrameLabel>& labels() const override;
  void attach(openfl::display::MovieClip& clip) override;
  void enterFrame(int frame) override;

  // The depth at which this timeline shows the object now; none when it does not.
  std::optional<int> depthOf(const openfl::display::DisplayObject& object) const;

 private:
  // One display object of this clip: made for the first placement of its symbol at its
  // depth and shared by later placements of the same symbol at the same depth.
  struct Instance {
    int symbol;
    int depth;
    std::shared_ptr<openfl::display::DisplayObject> object;
    // The frame object applied to it last, whose properties need not be applied again.
    const AnimateFrameObject* lastApplied = nullptr;
  };

  void apply(Instance& instance, const AnimateFrameObject& record, bool reset);
  void arrange();

  std::shared_ptr<AnimateLibrary> library_;
  std::shared_ptr<const AnimateSpriteSymbol> symbol_;
  openfl::display::MovieClip* clip_ = nullptr;
  std::vector<Instance> instances_;
  // Placement id to its instance (an index into instances_).
  std::map<int, std::size_t> placements_;
  // Active placements: id to the record that placed it (depth and clipDepth).
  std::map<int, const AnimateFrameObject*> active_;
  int lastFrame_ = 0;
};

}  // namespace swf::exporters::animate
