#include "openfl/display/Preloader.h"

namespace openfl::display {

Preloader::Preloader(std::shared_ptr<DefaultPreloader> display)
    : display_(display ? std::move(display) : std::make_shared<DefaultPreloader>()) {
  // TODO(display list): add the display to openfl::Lib::current.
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
  // TODO(display list): remove the display from openfl::Lib::current.
  onComplete.dispatch();
}

}  // namespace openfl::display
