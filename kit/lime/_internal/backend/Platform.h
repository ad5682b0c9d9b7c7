#pragma once
// The seam between the kit's application core and the machine: windows with their
// rendering context, and the platform's event queue. The core only talks to these
// interfaces, so it runs the same over SDL (the native backend) and headless (no
// display: tests, tools, and the program under VESK_PLATFORM=headless). A window
// only makes its context current, reports its drawable size and presents; what is
// drawn, clearing included, is the renderer's.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "lime/_internal/backend/BackendTable.h"
#include "lime/_internal/backend/WindowConfig.h"
#include "lime/app/EventLoop.h"
#include "lime/ui/MouseCursor.h"

namespace lime::_internal::backend {

// One event of the platform, already translated out of the backend's own form.
struct PlatformEvent {
  enum class Type {
    Quit,  // the platform asks the application to end (a signal, a session end)
    WindowClose,
    WindowResize,  // width, height
    WindowMove,    // x, y
    WindowFocusIn,
    WindowFocusOut,
    WindowMinimize,
    WindowMaximize,
    WindowRestore,
    WindowEnter,
    WindowLeave,
    WindowExpose,
    MouseMove,   // x, y
    MouseDown,   // x, y, button (0 left, 1 middle, 2 right)
    MouseUp,     // x, y, button
    MouseWheel,  // x, y: the wheel's steps
    KeyDown,     // keyCode, modifier
    KeyUp,       // keyCode, modifier
    TextInput,   // text
  };

  Type type = Type::Quit;
  std::uint32_t windowId = 0;
  double x = 0;
  double y = 0;
  int width = 0;
  int height = 0;
  int button = 0;
  int keyCode = 0;
  int modifier = 0;
  std::string text;
};

struct DrawableSize {
  int width = 0;
  int height = 0;
};

class NativeWindow {
 public:
  virtual ~NativeWindow() = default;

  virtual std::uint32_t id() const = 0;
  virtual void setTitle(const std::string& title) = 0;
  virtual void resize(int width, int height) = 0;
  virtual void move(int x, int y) = 0;
  // Returns whether the window is full screen afterwards.
  virtual bool setFullscreen(bool fullscreen) = 0;
  virtual void setCursor(ui::MouseCursor cursor) = 0;
  // Size of the drawable surface in pixels (larger than the window on high-DPI screens).
  virtual DrawableSize drawableSize() const = 0;
  // Whether the window has an OpenGL context for a renderer to draw with.
  virtual bool hasGlContext() const = 0;
  // Makes the window's context current before a frame is drawn.
  virtual void makeCurrent() = 0;
  // Shows what was drawn.
  virtual void present() = 0;
};

class Platform {
 public:
  virtual ~Platform() = default;

  // Opens a window as the config says. Raises runtime::Error when no window can be had.
  virtual std::unique_ptr<NativeWindow> createWindow(const WindowConfig& config) = 0;
  // Hands every event waiting in the platform's queue to deliver, in order.
  virtual void pollEvents(const std::function<void(const PlatformEvent&)>& deliver) = 0;
  // What the event loop sleeps in, covering the platform's events as well as posted
  // work; null while the platform is not up (the loop then uses its own).
  virtual std::shared_ptr<app::Waker> waker() = 0;
  // Releases every window and the platform itself. Windows still held afterwards
  // are inert.
  virtual void shutdown() = 0;
  // Shows an error box with the text; false when it could not be shown (no display,
  // or a backend without boxes), so the caller can put the text elsewhere.
  virtual bool showError(const std::string& title, const std::string& text) = 0;

  // The platform the kit uses: the one installed, else one made from the table
  // (VESK_PLATFORM names it; otherwise the first that serves: SDL).
  static std::shared_ptr<Platform> current();
  // Tests install a headless platform here; null makes current() choose again.
  static void install(std::shared_ptr<Platform> platform);

  // The platforms by name: "sdl", "headless" (on demand only).
  using Table = BackendTable<Platform>;
  static Table& backends();
};

}  // namespace lime::_internal::backend
