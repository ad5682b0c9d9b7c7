#include "openfl/display/Application.h"

#include "openfl/display/Window.h"

namespace openfl::display {

Application::Application() = default;
Application::~Application() = default;

std::shared_ptr<lime::ui::Window> Application::makeWindow(const runtime::Dynamic& attributes) {
  return std::make_shared<Window>(*this, attributes);
}

}  // namespace openfl::display
