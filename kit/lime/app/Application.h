#pragma once
// The application: its meta data, its preloader, its windows and the loop that runs
// them. exec() runs the loop on the calling thread: platform events, work posted to
// the thread's EventLoop, and frames at the first window's frame rate, sleeping in
// between. Closing the last window calls System::exit(0).

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "lime/_internal/backend/Platform.h"
#include "lime/app/Event.h"
#include "lime/app/EventLoop.h"
#include "lime/app/FrameScheduler.h"
#include "runtime/Dynamic.h"

namespace lime::utils {
class Preloader;
}
namespace lime::ui {
class Window;
}
namespace lime::system {
class System;
}

namespace lime::app {

// Handed to exit listeners. Cancelling stops this one exit only: the loop goes on
// while windows are open; with none left exec() returns and the start-up code
// calls System::exit again.
struct ExitRequest {
  int code = 0;
  bool cancelled = false;
  void cancel() { cancelled = true; }
};

class Application {
 public:
  // Uses the platform installed in the kit and this thread's EventLoop (one is made
  // for the thread if it has none).
  Application();
  virtual ~Application();

  Application(const Application&) = delete;
  Application& operator=(const Application&) = delete;

  // The application made last and still alive.
  static Application* current();

  std::map<std::string, std::string> meta;
  std::shared_ptr<utils::Preloader> preloader;
  // The first window; null until createWindow.
  std::shared_ptr<ui::Window> window;

  const std::vector<std::shared_ptr<ui::Window>>& windows() const { return windows_; }

  // Sent by System::exit before the process ends.
  Event<ExitRequest&> onExit;
  // Once a frame, before any window draws: milliseconds since the previous frame.
  Event<int> onUpdate;

  // Opens a window from dynamic attributes (see WindowConfig for how each value is
  // read). Raises runtime::Error when the platform cannot open one.
  std::shared_ptr<ui::Window> createWindow(const runtime::Dynamic& attributes);

  // Runs the loop until the process ends or the loop ends by itself (no window
  // left), and returns the loop's exit code.
  int exec();

  // One pass of the loop without sleeping: platform events, posted work, the
  // layer's pass work (timers), then the frame if one is due. exec() repeats it; tests call it with a manual clock.
  void step();
  // How long the loop may sleep before the next frame: 0 when one is due, negative
  // when there are no frames.
  double timeUntilNextFrame() const;
  // How long exec() sleeps after a pass: until the next frame or the next due pass
  // work (a timer), whichever comes first; negative when there is neither.
  double timeUntilNextPass() const;

  EventLoop& eventLoop() const { return *loop_; }

 private:
  friend class ui::Window;
  friend class system::System;

  _internal::backend::Platform& platform() const { return *platform_; }
  // Sends onExit; true when no listener cancelled.
  bool dispatchExit(int code);
  // Makes exec() return `code` after the current pass.
  void stop(int code);
  // Closes every window and the platform (the process is about to end).
  void shutdown();
  void windowClosed(ui::Window& window);
  void frameRateChanged(ui::Window& window);
  // Makes the window object; the display layer makes its own kind here.
  virtual std::shared_ptr<ui::Window> makeWindow(const runtime::Dynamic& attributes);
  // Once every pass, after posted work and before the frame: the display layer's
  // timers tick here, so their ticks do not wait for frames.
  virtual void passRan(double /*now*/) {}
  // Milliseconds until the layer above has work for a pass (negative: none); the
  // loop wakes for it as for a frame.
  virtual double timeUntilPassWork(double /*now*/) const { return -1; }

  void deliver(const _internal::backend::PlatformEvent& event);
  void frame(double now);

  std::shared_ptr<_internal::backend::Platform> platform_;
  EventLoop* loop_;
  std::vector<std::shared_ptr<ui::Window>> windows_;
  FrameScheduler frames_;
  bool framesStarted_ = false;
  double lastFrame_ = 0;
  bool running_ = false;
  int exitCode_ = 0;
};

}  // namespace lime::app
