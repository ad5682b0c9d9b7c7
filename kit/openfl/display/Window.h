#pragma once
// A window of the display layer: the kit's window with the stage drawn into it by
// a renderer made for the window's context.

#include <memory>

#include "lime/ui/Window.h"

namespace openfl::_internal::renderer {
class Renderer;
}

namespace openfl::display {

class Application;
class Stage;

class Window : public lime::ui::Window {
 public:
  Window(Application& application, const runtime::Dynamic& attributes);
  ~Window() override;

  // Others may hold it past the window's end; the window detaches it first.
  std::shared_ptr<Stage> stage;

  // What draws the stage into this window, made for its context from the renderer
  // table.
  _internal::renderer::Renderer& renderer() const { return *renderer_; }

 private:
  std::unique_ptr<_internal::renderer::Renderer> renderer_;
};

}  // namespace openfl::display
