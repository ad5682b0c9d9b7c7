#include "openfl/display/Application.h"

#include "openfl/Lib.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/Window.h"
#include "openfl/utils/Timer.h"

namespace openfl::display {

Application::Application() {
  Lib::current = std::make_shared<MovieClip>();
  // Due timers tick once a frame, before the stages' frame work.
  onUpdate.add([this](int) { utils::Timer::tickDue(eventLoop().clock().now()); }, false, 1);
}
Application::~Application() = default;

std::shared_ptr<lime::ui::Window> Application::makeWindow(const runtime::Dynamic& attributes) {
  return std::make_shared<Window>(*this, attributes);
}

}  // namespace openfl::display
