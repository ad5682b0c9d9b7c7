#pragma once
// The display kit's preloader: shows a preloader display (as a child of the root
// clip) while the kit's preloader runs, passes progress on to it, and on start()
// closes it, takes it down and fires onComplete once.

#include <memory>

#include "lime/app/Event.h"
#include "openfl/display/DefaultPreloader.h"

namespace openfl::display {

class Preloader {
 public:
  // Shows the display (a default one when none is given).
  explicit Preloader(std::shared_ptr<DefaultPreloader> display = nullptr);

  lime::app::Event<> onComplete;

  // Moves the display's progress.
  void update(int loaded, int total);
  // Loading is over: the display is told so, unloaded and taken down, then onComplete
  // fires. All of it happens within this call, once; later calls do nothing.
  void start();

  const std::shared_ptr<DefaultPreloader>& display() const { return display_; }
  bool isComplete() const { return complete_; }

 private:
  std::shared_ptr<DefaultPreloader> display_;
  bool complete_ = false;
};

}  // namespace openfl::display
