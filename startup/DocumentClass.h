#pragma once
// The document class: the scene controller, put on the display list before its
// construction runs so that it finds its stage, and announced with "addedToStage"
// afterwards for the listeners that construction registered.

#include <memory>

#include "Main.h"
#include "openfl/display/DisplayObjectContainer.h"

class DocumentClass : public Main {
 public:
  static constexpr const char* className = "DocumentClass";

  // The constructor's order: join `current` (which is on the stage), build the
  // scene, announce "addedToStage". `current` holds the result as its child.
  static std::shared_ptr<DocumentClass> make(openfl::display::DisplayObjectContainer& current);

  explicit DocumentClass(Main::Key key) : Main(key) {}
};
