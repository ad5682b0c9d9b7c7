#include "openfl/display/Application.h"

#include <algorithm>

#include "openfl/Lib.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/Window.h"
#include "openfl/utils/Timer.h"

namespace openfl::display {

Application::Application() { Lib::current = std::make_shared<MovieClip>(); }
Application::~Application() = default;

// Due timers tick on every pass of the loop, at most once each.
void Application::passRan(double now) { utils::Timer::tickDue(now); }

double Application::timeUntilPassWork(double now) const {
  double due = utils::Timer::nextDue();
  if (due < 0) return -1;
  return std::max(0.0, due - now);
}

std::shared_ptr<lime::ui::Window> Application::makeWindow(const runtime::Dynamic& attributes) {
  return std::make_shared<Window>(*this, attributes);
}

}  // namespace openfl::display
