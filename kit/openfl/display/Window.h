#pragma once
// A window of the display layer: the kit's window with the stage drawn into it.

#include <memory>

#include "lime/ui/Window.h"

namespace openfl::display {

class Application;
class Stage;

class Window : public lime::ui::Window {
 public:
  Window(Application& application, const runtime::Dynamic& attributes);
  ~Window() override;

  // Others may hold it past the window's end; the window detaches it first.
  std::shared_ptr<Stage> stage;
};

}  // namespace openfl::display
