/*
 * Plays a sprite symbol's shared frames on one movie clip. attach makes one display object per
 * symbol and depth among the Create records, maps every placement id to it, then enters frame 1.
 * enterFrame replays the records of each frame passed, applying Create and Update properties and
 * tracking which placements are active, and arrange then makes the clip's children and masks match
 * the active placements. Instances and active_ keep pointers to records in the const symbol, which
 * the timeline holds for its whole life.
 */
#include "swf/exporters/animate/AnimateTimeline.h"

#include <algorithm>
#include <set>

#include "openfl/display/BlendMode.h"
#include "openfl/display/DisplayObject.h"
#include "openfl/display/MovieClip.h"
#include "openfl/filters/BlurFilter.h"
#include "openfl/filters/ColorMatrixFilter.h"
#include "openfl/filters/DropShadowFilter.h"
#include "openfl/filters/GlowFilter.h"
#include "swf/exporters/animate/AnimateLibrary.h"
#include "swf/exporters/animate/AnimateSpriteSymbol.h"

namespace swf::exporters::animate {
namespace {

using openfl::display::DisplayObject;

// A ColorMatrixFilter entry without a matrix gets the filter's default matrix.
std::shared_ptr<openfl::filters::BitmapFilter> makeFilter(const AnimateFilter& f) {
  using core::FilterType;
  switch (f.type) {
    case FilterType::BlurFilter:
      return std::make_shared<openfl::filters::BlurFilter>(f.blurX, f.blurY, f.quality);
    case FilterType::ColorMatrixFilter:
      return f.matrix ? std::make_shared<openfl::filters::ColorMatrixFilter>(*f.matrix)
                      : std::make_shared<openfl::filters::ColorMatrixFilter>();
    case FilterType::DropShadowFilter:
      return std::make_shared<openfl::filters::DropShadowFilter>(f.distance, f.angle, f.color, f.alpha, f.blurX,
                                                                 f.blurY, f.strength, f.quality, f.inner, f.knockout,
                                                                 f.hideObject);
    case FilterType::GlowFilter:
      return std::make_shared<openfl::filters::GlowFilter>(f.color, f.alpha, f.blurX, f.blurY, f.strength, f.quality,
                                                           f.inner, f.knockout);
  }
  // Reached only for a type value outside the four kinds.
  return nullptr;
}

}  // namespace

AnimateTimeline::AnimateTimeline(std::shared_ptr<AnimateLibrary> library,
                                 std::shared_ptr<const AnimateSpriteSymbol> symbol)
    : library_(std::move(library)), symbol_(std::move(symbol)) {}

AnimateTimeline::~AnimateTimeline() = default;

double AnimateTimeline::frameRate() const { return library_->frameRate(); }

// A symbol with no frames still counts as one, so the clamp in enterFrame has the range 1 to 1.
int AnimateTimeline::totalFrames() const { return std::max<int>(1, int(symbol_->frames.size())); }

const std::vector<openfl::display::FrameLabel>& AnimateTimeline::labels() const { return symbol_->labels; }

void AnimateTimeline::attach(openfl::display::MovieClip& clip) {
  clip_ = &clip;
  for (const auto& frame : symbol_->frames) {
    for (const auto& record : frame.objects) {
      // Only Create records make placements, and an id already mapped keeps the instance it got
      // first.
      if (record.type != AnimateFrameObject::Create || placements_.count(record.id)) continue;
      // Example: symbol 5 created at depth 3 in frame 1 and again under a new id in frame 10
      // reuses one object, which keeps its state across the re-placement.
      auto shared = std::find_if(instances_.begin(), instances_.end(), [&](const Instance& instance) {
        return instance.symbol == record.symbol && instance.depth == record.depth;
      });
      if (shared != instances_.end()) {
        placements_[record.id] = std::size_t(shared - instances_.begin());
        continue;
      }
      auto object = library_->createDisplayObject(record.symbol);
      // A symbol that makes nothing leaves the placement without an object; its
      // records are then skipped.
      if (!object) continue;
      instances_.push_back({record.symbol, record.depth, std::move(object)});
      placements_[record.id] = instances_.size() - 1;
      // This sets lastApplied to the record, so the Create replayed in that record's frame skips
      // apply.
      apply(instances_.back(), record, false);
    }
  }
  // lastFrame_ is still 0 on the first attach, so frame 1 is replayed and arranged.
  enterFrame(1);
}

void AnimateTimeline::enterFrame(int frame) {
  // The check runs before the clamp: with 3 frames and lastFrame_ 3, entering 5 clamps to 3,
  // replays nothing and only arranges.
  if (!clip_ || frame == lastFrame_) return;
  frame = std::clamp(frame, 1, totalFrames());
  int start = lastFrame_ + 1;
  // Going back replays from frame 1 with no placement active; from 8 to 3, frames 1 to 3 are
  // replayed.
  if (frame < lastFrame_) {
    active_.clear();
    start = 1;
  }
  const int lastRecorded = int(symbol_->frames.size());
  // The bound stops short of frame 1 only for a symbol with no frames.
  for (int f = start; f <= std::min(frame, lastRecorded); ++f) {
    for (const auto& record : symbol_->frames[f - 1].objects) {
      auto placement = placements_.find(record.id);
      // No placement: its symbol made no object.
      if (placement == placements_.end()) continue;
      Instance& instance = instances_[placement->second];
      switch (record.type) {
        case AnimateFrameObject::Create:
          // The Create record's depth and clipDepth stay in force through later Updates.
          active_[record.id] = &record;
          apply(instance, record, true);
          break;
        case AnimateFrameObject::Update:
          apply(instance, record, false);
          break;
        case AnimateFrameObject::Destroy:
          active_.erase(record.id);
          break;
        default:
          break;
      }
    }
  }
  lastFrame_ = frame;
  arrange();
}

std::optional<int> AnimateTimeline::depthOf(const DisplayObject& object) const {
  // Ids iterate in ascending order, so a shared object gets the depth of its lowest active
  // placement id.
  for (const auto& [id, record] : active_) {
    if (instances_[placements_.at(id)].object.get() == &object) return record->depth;
  }
  return std::nullopt;
}

void AnimateTimeline::apply(Instance& instance, const AnimateFrameObject& record, bool reset) {
  // Skips a record already applied, relying on record addresses staying fixed in the symbol.
  if (instance.lastApplied == &record) return;
  instance.lastApplied = &record;
  DisplayObject& object = *instance.object;
  if (record.name) object.name = *record.name;
  if (record.matrix) object.setMatrix(*record.matrix);
  if (record.colorTransform) {
    object.setColorTransform(*record.colorTransform);
  } else if (reset && !object.colorTransform().isIdentity()) {
    object.setColorTransform({});
  }
  std::vector<std::shared_ptr<openfl::filters::BitmapFilter>> filters;
  if (record.filters) {
    for (const auto& filter : *record.filters) filters.push_back(makeFilter(filter));
  }
  // Filters are always replaced: a record without them clears them, while a missing name, matrix,
  // visibility, blend mode or cacheAsBitmap keeps the last value.
  object.filters = std::move(filters);
  if (record.visible) object.visible = *record.visible;
  if (record.blendMode) object.blendMode = *record.blendMode;
  if (record.cacheAsBitmap) object.cacheAsBitmap = *record.cacheAsBitmap;
}

void AnimateTimeline::arrange() {
  struct Shown {
    int depth;
    int clipDepth;
    Instance* instance;
  };
  std::vector<Shown> shown;
  std::set<const DisplayObject*> seen;
  for (const auto& [id, record] : active_) {
    Instance& instance = instances_[placements_.at(id)];
    // A shared object placed twice is shown once.
    if (seen.insert(instance.object.get()).second) shown.push_back({record->depth, record->clipDepth, &instance});
  }
  // Equal depths keep the order of their placement ids.
  std::stable_sort(shown.begin(), shown.end(), [](const Shown& a, const Shown& b) { return a.depth < b.depth; });

  // Objects of this timeline that are no longer shown leave the clip; a clip among
  // them starts over from frame 1, playing.
  for (auto& instance : instances_) {
    // Only objects that are still children of this clip are removed.
    if (seen.count(instance.object.get()) || instance.object->parent() != clip_) continue;
    if (auto* movieClip = dynamic_cast<openfl::display::MovieClip*>(instance.object.get())) movieClip->gotoAndPlay(1);
    clip_->removeChild(instance.object);
  }
  // Each shown object moves to the index of its rank: depths 2, 5 and 9 go to indices 0, 1 and 2,
  // and children this timeline did not add end up above them.
  for (std::size_t index = 0; index < shown.size(); ++index) {
    const auto& object = shown[index].instance->object;
    if (clip_->getChildAt(int(index)) == object) continue;
    if (object->parent() == clip_) {
      clip_->setChildIndex(object, int(index));
    } else {
      clip_->addChildAt(object, int(index));
    }
  }

  // Masks: an object at depth d is masked by the active mask just below it whose
  // clipDepth reaches d (the nearest one when several do).
  const bool anyMask = std::any_of(shown.begin(), shown.end(), [](const Shown& s) { return s.clipDepth > 0; });
  for (const auto& target : shown) {
    DisplayObject& object = *target.instance->object;
    if (!anyMask) {
      // Masks this timeline set go with the last mask; others are left alone.
      if (object.mask && std::any_of(instances_.begin(), instances_.end(),
                                     [&](const Instance& i) { return i.object == object.mask; })) {
        object.mask = nullptr;
      }
      continue;
    }
    std::shared_ptr<DisplayObject> mask;
    int maskDepth = 0;
    // Example: masks at depth 2 (clipDepth 5) and 4 (clipDepth 6); a target at 5 gets depth 4, one
    // at 3 gets depth 2, one at 7 gets none.
    for (const auto& candidate : shown) {
      if (candidate.clipDepth > 0 && candidate.depth < target.depth && target.depth <= candidate.clipDepth &&
          (!mask || candidate.depth > maskDepth)) {
        mask = candidate.instance->object;
        maskDepth = candidate.depth;
      }
    }
    // A target that no mask covers gets null, so any mask it had is cleared.
    object.mask = mask;
  }
}

}  // namespace swf::exporters::animate
