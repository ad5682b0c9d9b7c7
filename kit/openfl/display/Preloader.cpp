/*
 * Shows a loading display on the current root, passes progress to it, and on start tears it down
 * once and signals completion.
 */
#include "openfl/display/Preloader.h"

#include "openfl/Lib.h"
#include "openfl/display/MovieClip.h"

namespace openfl::display {

Preloader::Preloader(std::shared_ptr<DefaultPreloader> display)
    : display_(display ? std::move(display) : std::make_shared<DefaultPreloader>()) {
  // The display is placed only when a current root exists.
  if (Lib::current) Lib::current->addChild(display_);
}

void Preloader::update(int loaded, int total) {
  if (complete_) return;
  display_->onUpdate(loaded, total);
}

void Preloader::start() {
  if (complete_) return;
  complete_ = true;
  display_->onLoaded();
  display_->onUnload();
  // It is removed from wherever it is placed before listeners hear of completion.
  if (auto* parent = display_->parent()) parent->removeChild(display_);
  onComplete.dispatch();
}

}  // namespace openfl::display
