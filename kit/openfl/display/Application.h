#pragma once
// The display layer's application: its windows are openfl::display::Window, each
// with a Stage.

#include "lime/app/Application.h"

namespace openfl::display {

class Application : public lime::app::Application {
 public:
  Application();
  ~Application() override;

 private:
  std::shared_ptr<lime::ui::Window> makeWindow(const runtime::Dynamic& attributes) override;
  void passRan(double now) override;
  double timeUntilPassWork(double now) const override;
};

}  // namespace openfl::display
