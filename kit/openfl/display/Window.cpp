#include "openfl/display/Window.h"

#include "openfl/_internal/renderer/Renderer.h"
#include "openfl/display/Application.h"
#include "openfl/display/Stage.h"

namespace openfl::display {

Window::Window(Application& application, const runtime::Dynamic& attributes)
    : lime::ui::Window(application, attributes), renderer_(_internal::renderer::Renderer::backends().create(*this)) {
  // The stage hooks into the frames last, once there is a renderer to draw with.
  stage = std::make_shared<Stage>(*this);
}

Window::~Window() {
  // The stage lets go of the window's and the application's events before they go;
  // whoever else still holds it keeps an inert stage.
  if (stage) stage->detach();
  stage.reset();
}

}  // namespace openfl::display
