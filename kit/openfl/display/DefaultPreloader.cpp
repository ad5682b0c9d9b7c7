#include "openfl/display/DefaultPreloader.h"

#include <algorithm>
#include <cmath>

#include "openfl/display/Stage.h"

namespace openfl::display {

DefaultPreloader::DefaultPreloader() {
  addEventListener(events::Event::ADDED_TO_STAGE, {this, &DefaultPreloader::onAddedToStage});
  addEventListener(events::Event::REMOVED_FROM_STAGE, {this, &DefaultPreloader::onRemovedFromStage});
  redraw();
}

DefaultPreloader::~DefaultPreloader() {
  if (auto source = resizeSource_.lock()) {
    source->removeEventListener(events::Event::RESIZE, {this, &DefaultPreloader::onStageResize});
  }
}

void DefaultPreloader::onAddedToStage(events::Event&) {
  // The listener is this object's own, taken off when it leaves the stage or goes.
  stage()->addEventListener(events::Event::RESIZE, {this, &DefaultPreloader::onStageResize});
  resizeSource_ = stage()->weak_from_this();
  redraw();
}

void DefaultPreloader::onRemovedFromStage(events::Event&) {
  if (auto source = resizeSource_.lock()) {
    source->removeEventListener(events::Event::RESIZE, {this, &DefaultPreloader::onStageResize});
  }
  resizeSource_.reset();
}

void DefaultPreloader::onStageResize(events::Event&) { redraw(); }

void DefaultPreloader::onUpdate(int loaded, int total) {
  loaded_ = loaded;
  total_ = total;
  redraw();
}

void DefaultPreloader::onLoaded() { isLoaded_ = true; }

void DefaultPreloader::onUnload() { isUnloaded_ = true; }

double DefaultPreloader::percentLoaded() const {
  if (total_ <= 0) return 0;
  return std::clamp(double(loaded_) / double(total_), 0.0, 1.0);
}

void DefaultPreloader::redraw() {
  // Whole pixels and fills only (no lines straddling pixel edges), so the bar is
  // crisp on any background.
  if (stage()) {
    setX(std::floor((stage()->stageWidth() - kBarWidth) / 2));
    setY(std::floor((stage()->stageHeight() - kBarHeight) / 2));
  }
  Graphics& bar = graphics();
  bar.clear();
  // The frame: a one-pixel ring, the inner rectangle cut out of the outer one.
  bar.beginFill(kBarColor);
  bar.drawRect(0, 0, kBarWidth, kBarHeight);
  bar.drawRect(1, 1, kBarWidth - 2, kBarHeight - 2);
  bar.endFill();
  double filled = kBarWidth * percentLoaded();
  if (filled > 0) {
    bar.beginFill(kBarColor);
    bar.drawRect(0, 0, filled, kBarHeight);
    bar.endFill();
  }
}

}  // namespace openfl::display
