#pragma once
// A window of the application with its rendering context. Made only through
// Application::createWindow; the application owns it until it closes.

#include <cstdint>
#include <memory>
#include <string>

#include "lime/_internal/backend/Platform.h"
#include "lime/app/Event.h"
#include "lime/ui/MouseCursor.h"
#include "runtime/Dynamic.h"

namespace lime::app {
class Application;
}

namespace lime::ui {

// What a render listener draws into: the window's context, made current. A
// renderer made for the window (openfl's) clears and draws it.
//
// A listener that draws says so (drew); one that finds nothing changed since the
// picture on screen leaves it there (keptPicture). The frame is shown unless the
// picture was kept and nobody drew, so a still window costs no drawing and no swap;
// a window without render listeners shows every frame.
struct RenderContext {
  int width = 0;  // drawable size in pixels
  int height = 0;
  bool drew = false;
  bool keptPicture = false;

  bool shown() const { return drew || !keptPicture; }
};

class Window {
 public:
  // Opens the native window; raises runtime::Error when the platform cannot.
  Window(app::Application& application, const runtime::Dynamic& attributes);
  virtual ~Window();

  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  app::Application& application() const { return *application_; }
  // The attributes the window was made from, as given.
  const runtime::Dynamic& attributes() const { return attributes_; }
  std::uint32_t id() const { return id_; }

  int width() const { return width_; }
  int height() const { return height_; }
  // Resizes the window and sets both sizes at once.
  void resize(int width, int height);
  int x() const { return x_; }
  int y() const { return y_; }
  void move(int x, int y);
  // Drawable pixels per window unit (above 1 on high-DPI screens).
  double scale() const;

  const std::string& title() const { return title_; }
  void setTitle(const std::string& title);
  bool fullscreen() const { return fullscreen_; }
  void setFullscreen(bool fullscreen);
  MouseCursor cursor() const { return cursor_; }
  void setCursor(MouseCursor cursor);
  double frameRate() const { return frameRate_; }
  void setFrameRate(double framesPerSecond);
  // 0xRRGGBB the renderer clears every frame with.
  std::uint32_t background() const { return background_; }
  void setBackground(std::uint32_t colour) { background_ = colour & 0xFFFFFF; }
  // Whether a GL renderer can draw into the window; false once it has closed.
  bool hasGlContext() const { return native_ && native_->hasGlContext(); }

  // Closes the window: onClose, then the native window goes. Closing the last
  // window ends the application (System::exit(0)).
  void close();
  bool closed() const { return !native_; }

  app::Event<> onClose;
  app::Event<int, int> onResize;  // width, height
  app::Event<int, int> onMove;    // x, y
  app::Event<> onFocusIn;
  app::Event<> onFocusOut;
  app::Event<> onMinimize;
  app::Event<> onMaximize;
  app::Event<> onRestore;
  app::Event<> onEnter;
  app::Event<> onLeave;
  app::Event<> onExpose;
  app::Event<double, double> onMouseMove;       // x, y
  app::Event<double, double, int> onMouseDown;  // x, y, button
  app::Event<double, double, int> onMouseUp;    // x, y, button
  app::Event<double, double> onMouseWheel;      // steps x, y
  app::Event<int, int> onKeyDown;               // key code, modifier
  app::Event<int, int> onKeyUp;                 // key code, modifier
  app::Event<const std::string&> onTextInput;
  // Each frame, with the context current, before the picture is shown.
  app::Event<RenderContext&> onRender;

 private:
  // The application hands platform events and frames here.
  friend class app::Application;
  void deliver(const _internal::backend::PlatformEvent& event);
  void render();

  app::Application* application_;
  runtime::Dynamic attributes_;
  std::unique_ptr<_internal::backend::NativeWindow> native_;
  std::uint32_t id_ = 0;
  int width_ = 0;
  int height_ = 0;
  int x_ = 0;
  int y_ = 0;
  std::string title_;
  bool fullscreen_ = false;
  MouseCursor cursor_ = MouseCursor::ARROW;
  double frameRate_ = 30;
  std::uint32_t background_ = 0xFFFFFF;
};

}  // namespace lime::ui
