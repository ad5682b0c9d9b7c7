#pragma once
// A fixture for the application core without a display: the headless backend, a
// clock the test moves, and an exit handler that records codes instead of ending
// the test process.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "lime/_internal/backend/headless/HeadlessPlatform.h"
#include "lime/app/EventLoop.h"
#include "lime/system/Clock.h"
#include "lime/system/System.h"
#include "openfl/Lib.h"
#include "openfl/display/Application.h"

namespace vesk::test {

inline lime::_internal::backend::PlatformEvent windowEvent(lime::_internal::backend::PlatformEvent::Type type,
                                                           std::uint32_t id) {
  lime::_internal::backend::PlatformEvent event;
  event.type = type;
  event.windowId = id;
  return event;
}

class HeadlessApp : public ::testing::Test {
 protected:
  HeadlessApp() : platform(std::make_shared<lime::_internal::backend::headless::HeadlessPlatform>()) {
    lime::_internal::backend::Platform::install(platform);
    previousHandler_ = lime::system::System::setExitHandler([this](int code) { exits.push_back(code); });
  }
  ~HeadlessApp() override {
    lime::system::System::setExitHandler(std::move(previousHandler_));
    lime::_internal::backend::Platform::install(nullptr);
  }

  // Closes the application's window, as a user would, at the first wait of the loop
  // that finds ready() true; until then the loop sleeps until work wakes it.
  void closeWindowWhen(std::function<bool()> ready) {
    platform->onWait = [this, ready = std::move(ready)](double) {
      auto app = openfl::Lib::application;
      if (!app || !app->window || !ready()) return false;
      platform->push(windowEvent(lime::_internal::backend::PlatformEvent::Type::WindowClose, app->window->id()));
      return true;
    };
  }

  // Queues a click (move, press, release) at (x, y) of the application's window, as a
  // mouse would give it; the next step of the loop delivers it.
  void pushClick(double x, double y) {
    using Type = lime::_internal::backend::PlatformEvent::Type;
    for (auto type : {Type::MouseMove, Type::MouseDown, Type::MouseUp}) {
      auto event = windowEvent(type, openfl::Lib::application->window->id());
      event.x = x;
      event.y = y;
      platform->push(event);
    }
  }

  std::shared_ptr<lime::_internal::backend::headless::HeadlessPlatform> platform;
  std::shared_ptr<lime::system::ManualClock> clock = std::make_shared<lime::system::ManualClock>();
  lime::app::EventLoop loop{clock};
  std::vector<int> exits;

 private:
  lime::system::System::ExitHandler previousHandler_;
};

}  // namespace vesk::test
