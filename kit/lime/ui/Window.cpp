/*
 * Wraps one native window and keeps its size, position, title, fullscreen state, cursor, frame
 * rate and background in fields. The constructor builds the native window from the attributes and
 * fills those fields. Setters store the value and pass it to the native window while it exists.
 * The application passes platform events to deliver, which updates the fields and dispatches the
 * matching Event, and passes frames to render. Once close has reset the native window, setters
 * change only the fields and render does nothing.
 */
#include "lime/ui/Window.h"

#include "lime/app/Application.h"

namespace lime::ui {

using _internal::backend::PlatformEvent;
using _internal::backend::WindowConfig;

Window::Window(app::Application& application, const runtime::Dynamic& attributes)
    : application_(&application), attributes_(attributes) {
  WindowConfig config = WindowConfig::fromAttributes(attributes);
  native_ = application.platform().createWindow(config);
  id_ = native_->id();
  width_ = config.width;
  height_ = config.height;
  // A window config with no x or y is recorded as 0.
  x_ = config.x.value_or(0);
  y_ = config.y.value_or(0);
  title_ = config.title;
  fullscreen_ = config.fullscreen;
  frameRate_ = config.frameRate;
  background_ = config.background;
}

Window::~Window() = default;

void Window::resize(int width, int height) {
  width_ = width;
  height_ = height;
  if (native_) native_->resize(width, height);
}

void Window::move(int x, int y) {
  x_ = x;
  y_ = y;
  if (native_) native_->move(x, y);
}

// Drawable width divided by window width. For example, an 800-unit window with a 1600-pixel
// drawable gives 2. A closed window, or any width that is not positive, gives 1.
double Window::scale() const {
  if (!native_ || width_ <= 0) return 1;
  int width = native_->drawableSize().width;
  return width > 0 ? double(width) / double(width_) : 1;
}

void Window::setTitle(const std::string& title) {
  title_ = title;
  if (native_) native_->setTitle(title);
}

// The field takes the state the native window reports, not the one requested, and a closed window
// always reads false.
void Window::setFullscreen(bool fullscreen) { fullscreen_ = native_ ? native_->setFullscreen(fullscreen) : false; }

void Window::setCursor(MouseCursor cursor) {
  cursor_ = cursor;
  if (native_) native_->setCursor(cursor);
}

void Window::setFrameRate(double framesPerSecond) {
  frameRate_ = framesPerSecond;
  // Nothing is sent to the native window; the application hears of the change through
  // frameRateChanged.
  application_->frameRateChanged(*this);
}

void Window::close() {
  application_->eventLoop().assertOnLoopThread();
  // A second close does nothing, so onClose fires once.
  if (!native_) return;
  // Listeners run while the native window still exists.
  onClose.dispatch();
  native_.reset();
  // May end the process; nothing may touch this window afterwards.
  application_->windowClosed(*this);
}

void Window::deliver(const PlatformEvent& event) {
  using Type = PlatformEvent::Type;
  switch (event.type) {
    case Type::WindowClose:
      close();
      break;
    case Type::WindowResize:
      // Only the fields change here, unlike resize and move, which also push the values to the
      // native window.
      width_ = event.width;
      height_ = event.height;
      onResize.dispatch(event.width, event.height);
      break;
    case Type::WindowMove:
      // The event's coordinates are truncated to ints.
      x_ = int(event.x);
      y_ = int(event.y);
      onMove.dispatch(x_, y_);
      break;
    case Type::WindowFocusIn:
      onFocusIn.dispatch();
      break;
    case Type::WindowFocusOut:
      onFocusOut.dispatch();
      break;
    case Type::WindowMinimize:
      onMinimize.dispatch();
      break;
    case Type::WindowMaximize:
      onMaximize.dispatch();
      break;
    case Type::WindowRestore:
      onRestore.dispatch();
      break;
    case Type::WindowEnter:
      onEnter.dispatch();
      break;
    case Type::WindowLeave:
      onLeave.dispatch();
      break;
    case Type::WindowExpose:
      onExpose.dispatch();
      break;
    case Type::MouseMove:
      onMouseMove.dispatch(event.x, event.y);
      break;
    case Type::MouseDown:
      onMouseDown.dispatch(event.x, event.y, event.button);
      break;
    case Type::MouseUp:
      onMouseUp.dispatch(event.x, event.y, event.button);
      break;
    case Type::MouseWheel:
      onMouseWheel.dispatch(event.x, event.y);
      break;
    case Type::KeyDown:
      onKeyDown.dispatch(event.keyCode, event.modifier);
      break;
    case Type::KeyUp:
      onKeyUp.dispatch(event.keyCode, event.modifier);
      break;
    case Type::TextInput:
      onTextInput.dispatch(event.text);
      break;
    case Type::Quit:
      break;  // the application's, not a window's
  }
}

void Window::render() {
  if (!native_) return;
  native_->makeCurrent();
  _internal::backend::DrawableSize size = native_->drawableSize();
  // drew and keptPicture start false, so the frame is shown unless a listener keeps the picture
  // and none draws.
  RenderContext context;
  context.width = size.width;
  context.height = size.height;
  onRender.dispatch(context);
  // A render listener may have closed the window.
  if (native_ && context.shown()) native_->present();
}

}  // namespace lime::ui
