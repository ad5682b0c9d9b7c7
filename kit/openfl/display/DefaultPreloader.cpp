#include "openfl/display/DefaultPreloader.h"

#include <algorithm>

#include "openfl/display/Stage.h"

namespace openfl::display {

DefaultPreloader::DefaultPreloader() {
  addEventListener(events::Event::ADDED_TO_STAGE, [this](events::Event&) { redraw(); });
  redraw();
}

DefaultPreloader::~DefaultPreloader() = default;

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
  if (stage()) {
    setX((stage()->stageWidth() - kBarWidth) / 2);
    setY((stage()->stageHeight() - kBarHeight) / 2);
  }
  Graphics& bar = graphics();
  bar.clear();
  bar.lineStyle(1, kBarColor);
  bar.drawRect(0, 0, kBarWidth, kBarHeight);
  bar.lineStyle();
  double filled = kBarWidth * percentLoaded();
  if (filled > 0) {
    bar.beginFill(kBarColor);
    bar.drawRect(0, 0, filled, kBarHeight);
    bar.endFill();
  }
}

}  // namespace openfl::display
