/*
 * Brings up SDL video and events on the first createWindow(). A driver that draws nowhere is
 * refused unless it was asked for by hint. Each window gets a GL context, tried with progressively
 * looser attribute sets until one works. pollEvents() turns SDL events into PlatformEvents for a
 * callback, and system cursors are made once per kind and cached. An SdlWaker lets other threads
 * end the loop's sleep by pushing an event type registered at start-up. Open windows are tracked
 * in windows_ so that shutdown() can release them, free the cursors and stop the waker before
 * quitting SDL.
 */
#include "lime/_internal/backend/sdl/SdlPlatform.h"

#include <atomic>
#include <cmath>
#include <mutex>
#include <string>
#include <vector>

#include "lime/utils/Log.h"
#include "runtime/Error.h"

namespace lime::_internal::backend::sdl {

// Waits without taking an event out (null event pointer), so whatever arrives stays queued for
// pollEvents().
class SdlWaker final : public app::Waker {
 public:
  explicit SdlWaker(Uint32 eventType) : eventType_(eventType) {}

  void wait(double timeoutMs) override {
    // After stop(), wait() returns at once instead of waiting on an SDL that is shutting down.
    if (!up_.load()) return;
    if (timeoutMs < 0) {
      SDL_WaitEventTimeout(nullptr, -1);
      return;
    }
    // Round up: waking a little early would only spin through an empty pass.
    int milliseconds = int(std::ceil(timeoutMs));
    // Example: 0.2 ms waits 1 ms, while 0 means something is already due and skips the wait.
    if (milliseconds > 0) SDL_WaitEventTimeout(nullptr, milliseconds);
  }

  // Any thread: an event of our own type ends SDL's wait; the loop drops it. The
  // check and the push sit under one lock with stop(), so a push never reaches an
  // event queue that shutdown is tearing down.
  void wake() override {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!up_.load()) return;
    SDL_Event event{};
    event.type = eventType_;
    SDL_PushEvent(&event);
  }

  // Called before SDL goes; a wake() under way finishes first.
  void stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    up_.store(false);
  }

 private:
  Uint32 eventType_;
  std::mutex mutex_;
  std::atomic<bool> up_{true};  // also read, unlocked, by wait() on the loop thread
};

namespace {

// One attempt's settings. createWindow builds a list of these from the strictest to the loosest.
struct GlRequest {
  bool multisample;
  bool applyHardware;  // ask for config.hardware's kind of visual; otherwise take either
  bool alpha;
};

void setGlAttributes(const WindowConfig& config, const GlRequest& request) {
  // Resetting first keeps attributes from a failed attempt, such as multisampling, out of the next
  // one.
  SDL_GL_ResetAttributes();
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // A 16-bit depth gets 5/6/5 with no alpha, whatever request.alpha says.
  if (config.colorDepth == 16) {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 5);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  } else {
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, request.alpha ? 8 : 0);
  }
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, config.depth ? 24 : 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, config.stencil ? 8 : 0);
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, request.multisample ? 1 : 0);
  // Example: antialiasing 4 with multisampling asked for gives one buffer of 4 samples.
  SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, request.multisample ? config.antialiasing : 0);
  if (request.applyHardware) SDL_GL_SetAttribute(SDL_GL_ACCELERATED_VISUAL, config.hardware ? 1 : 0);
}

Uint32 windowFlags(const WindowConfig& config) {
  // Always OpenGL, since every window gets a GL context. Fullscreen uses the desktop's mode and
  // does not change the display mode.
  Uint32 flags = SDL_WINDOW_OPENGL;
  if (config.allowHighDPI) flags |= SDL_WINDOW_ALLOW_HIGHDPI;
  if (config.alwaysOnTop) flags |= SDL_WINDOW_ALWAYS_ON_TOP;
  if (config.borderless) flags |= SDL_WINDOW_BORDERLESS;
  if (config.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  if (config.hidden) flags |= SDL_WINDOW_HIDDEN;
  if (config.maximized) flags |= SDL_WINDOW_MAXIMIZED;
  if (config.minimized) flags |= SDL_WINDOW_MINIMIZED;
  if (config.resizable) flags |= SDL_WINDOW_RESIZABLE;
  return flags;
}

SDL_SystemCursor sdlCursor(ui::MouseCursor cursor) {
  switch (cursor) {
    case ui::MouseCursor::CROSSHAIR:
      return SDL_SYSTEM_CURSOR_CROSSHAIR;
    case ui::MouseCursor::MOVE:
      return SDL_SYSTEM_CURSOR_SIZEALL;
    case ui::MouseCursor::POINTER:
      return SDL_SYSTEM_CURSOR_HAND;
    case ui::MouseCursor::RESIZE_NESW:
      return SDL_SYSTEM_CURSOR_SIZENESW;
    case ui::MouseCursor::RESIZE_NS:
      return SDL_SYSTEM_CURSOR_SIZENS;
    case ui::MouseCursor::RESIZE_NWSE:
      return SDL_SYSTEM_CURSOR_SIZENWSE;
    case ui::MouseCursor::RESIZE_WE:
      return SDL_SYSTEM_CURSOR_SIZEWE;
    case ui::MouseCursor::TEXT:
      return SDL_SYSTEM_CURSOR_IBEAM;
    case ui::MouseCursor::WAIT:
      return SDL_SYSTEM_CURSOR_WAIT;
    case ui::MouseCursor::WAIT_ARROW:
      return SDL_SYSTEM_CURSOR_WAITARROW;
    case ui::MouseCursor::ARROW:
    case ui::MouseCursor::DEFAULT:
      break;
  }
  // ARROW, DEFAULT and any value not listed all end here.
  return SDL_SYSTEM_CURSOR_ARROW;
}

// SDL numbers buttons from 1, so left, middle and right become 0, 1 and 2, and button 4 becomes 3.
int buttonIndex(Uint8 button) {
  switch (button) {
    case SDL_BUTTON_LEFT:
      return 0;
    case SDL_BUTTON_MIDDLE:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    default:
      return int(button) - 1;
  }
}

// Registers the "sdl" factory during static initialisation. The platform it makes starts no SDL
// until a window is created.
[[maybe_unused]] const bool registered =
    Platform::backends().add({"sdl", 0, false, [] { return std::make_unique<SdlPlatform>(); }});

}  // namespace

SdlPlatform::~SdlPlatform() { shutdown(); }

void SdlPlatform::start() {
  // Called by every createWindow(), so only the first call does the work.
  if (up_) return;
  // Closing the last window is the kit's decision (it calls System::exit), so SDL
  // must not turn it into a quit request of its own.
  SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    throw runtime::Error(std::string("Could not initialize SDL video: ") + SDL_GetError());
  }
  // With no display SDL falls back to drivers that draw nowhere; a player whose
  // window nobody can see must fail instead, unless such a driver was asked for.
  std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  // Example: the hint "dummy" with driver "dummy" passes. Driver "dummy" with no hint fails, and
  // SDL is quit and up_ stays false, so a later call starts over.
  if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    throw runtime::Error("Could not initialize SDL video: no display available");
  }
  wakeEventType_ = SDL_RegisterEvents(1);
  waker_ = std::make_shared<SdlWaker>(wakeEventType_);
  up_ = true;
}

// Example: antialiasing 4 at colorDepth 32 tries four requests, dropping multisampling, then the
// visual kind, then alpha. Antialiasing 0 at depth 24 tries two.
std::unique_ptr<NativeWindow> SdlPlatform::createWindow(const WindowConfig& config) {
  start();
  // The full request first, then ever looser ones, so a machine without
  // multisampling, without an accelerated visual or without an alpha channel still
  // gets a window. Depth, stencil and GL 3.3 core are never given up.
  // Only a 32-bit colour depth asks for an alpha channel.
  const bool alpha = config.colorDepth == 32;
  std::vector<GlRequest> requests;
  requests.push_back({config.antialiasing > 0, true, alpha});
  if (config.antialiasing > 0) requests.push_back({false, true, alpha});
  requests.push_back({false, false, alpha});
  if (alpha) requests.push_back({false, false, false});

  std::string lastError;
  for (std::size_t attempt = 0; attempt < requests.size(); ++attempt) {
    const GlRequest& request = requests[attempt];
    setGlAttributes(config, request);
    // An unset coordinate leaves the placement to SDL.
    int x = config.x ? *config.x : int(SDL_WINDOWPOS_UNDEFINED);
    int y = config.y ? *config.y : int(SDL_WINDOWPOS_UNDEFINED);
    SDL_Window* window = SDL_CreateWindow(config.title.c_str(), x, y, config.width, config.height, windowFlags(config));
    if (!window) {
      // Only the latest failure is kept. It appears in the warning when a later attempt works, or
      // in the error when none does.
      lastError = SDL_GetError();
      continue;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
      lastError = SDL_GetError();
      // The window goes too, because GL attributes take effect when a window is created, so the
      // next request needs a new window.
      SDL_DestroyWindow(window);
      continue;
    }
    if (attempt > 0) {
      lime::utils::Log::warn("lime.ui.Window", "Using a simpler OpenGL format than asked for (" + lastError + ")");
    }
    // The context is made current first because the swap interval applies to the current context.
    SDL_GL_MakeCurrent(window, context);
    // A failed swap interval only warns when vsync was asked for. Failing to turn it off stays
    // silent.
    if (SDL_GL_SetSwapInterval(config.vsync ? 1 : 0) != 0 && config.vsync) {
      lime::utils::Log::warn("lime.ui.Window", std::string("No vsync: ") + SDL_GetError());
    }
    auto native = std::make_unique<SdlWindow>(*this, window, context);
    // Tracked so that shutdown() can release windows still open; release() removes the entry again
    // through forget().
    windows_.insert(native.get());
    return native;
  }
  throw runtime::Error("Could not create window: " + lastError);
}

void SdlPlatform::pollEvents(const std::function<void(const PlatformEvent&)>& deliver) {
  if (!up_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    PlatformEvent out;
    using Type = PlatformEvent::Type;
    // A continue in either switch moves on to the next SDL event without calling deliver.
    switch (event.type) {
      case SDL_QUIT:
        out.type = Type::Quit;
        break;
      case SDL_WINDOWEVENT:
        out.windowId = event.window.windowID;
        switch (event.window.event) {
          case SDL_WINDOWEVENT_CLOSE:
            out.type = Type::WindowClose;
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            out.type = Type::WindowResize;
            out.width = event.window.data1;
            out.height = event.window.data2;
            break;
          case SDL_WINDOWEVENT_MOVED:
            out.type = Type::WindowMove;
            out.x = event.window.data1;
            out.y = event.window.data2;
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            out.type = Type::WindowFocusIn;
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            out.type = Type::WindowFocusOut;
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            out.type = Type::WindowMinimize;
            break;
          case SDL_WINDOWEVENT_MAXIMIZED:
            out.type = Type::WindowMaximize;
            break;
          case SDL_WINDOWEVENT_RESTORED:
            out.type = Type::WindowRestore;
            break;
          case SDL_WINDOWEVENT_ENTER:
            out.type = Type::WindowEnter;
            break;
          case SDL_WINDOWEVENT_LEAVE:
            out.type = Type::WindowLeave;
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            out.type = Type::WindowExpose;
            break;
          default:
            continue;  // shown, hidden, resized (SIZE_CHANGED covers it), ...
        }
        break;
      case SDL_MOUSEMOTION:
        out.type = Type::MouseMove;
        out.windowId = event.motion.windowID;
        out.x = event.motion.x;
        out.y = event.motion.y;
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        out.type = event.type == SDL_MOUSEBUTTONDOWN ? Type::MouseDown : Type::MouseUp;
        out.windowId = event.button.windowID;
        out.x = event.button.x;
        out.y = event.button.y;
        out.button = buttonIndex(event.button.button);
        break;
      case SDL_MOUSEWHEEL:
        out.type = Type::MouseWheel;
        out.windowId = event.wheel.windowID;
        // The precise fields keep fractional scroll amounts, such as those from touchpads.
        out.x = event.wheel.preciseX;
        out.y = event.wheel.preciseY;
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        out.type = event.type == SDL_KEYDOWN ? Type::KeyDown : Type::KeyUp;
        out.windowId = event.key.windowID;
        // SDL's own keycode and modifier mask are passed on unmapped.
        out.keyCode = event.key.keysym.sym;
        out.modifier = event.key.keysym.mod;
        break;
      case SDL_TEXTINPUT:
        out.type = Type::TextInput;
        out.windowId = event.text.windowID;
        out.text = event.text.text;
        break;
      default:
        continue;  // our wake events and everything the kit does not use
    }
    deliver(out);
  }
}

// Null before the first window is created and after shutdown, so nothing waits on an SDL that is
// down.
std::shared_ptr<app::Waker> SdlPlatform::waker() { return up_ ? waker_ : nullptr; }

// Each kind is made once and reused until shutdown() frees it. A failed creation is not cached, so
// the next call tries again.
SDL_Cursor* SdlPlatform::systemCursor(ui::MouseCursor cursor) {
  auto found = cursors_.find(cursor);
  if (found != cursors_.end()) return found->second;
  SDL_Cursor* made = SDL_CreateSystemCursor(sdlCursor(cursor));
  if (made) cursors_[cursor] = made;
  return made;
}

void SdlPlatform::shutdown() {
  if (!up_) return;
  // Each release takes the window out of windows_, hence the copy.
  for (SdlWindow* window : std::set<SdlWindow*>(windows_)) window->release();
  for (auto& [kind, cursor] : cursors_) SDL_FreeCursor(cursor);
  cursors_.clear();
  // Stopped before SDL quits, so a wake() from another thread cannot push onto a torn-down queue.
  // Holders of the shared pointer keep the object alive.
  waker_->stop();
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  SDL_Quit();
  // With up_ false, a later createWindow starts SDL again, and the destructor's shutdown() does
  // nothing.
  up_ = false;
}

bool SdlPlatform::showError(const std::string& title, const std::string& text) {
  // Works with SDL up or down: the box brings up what it needs itself.
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title.c_str(), text.c_str(), nullptr) == 0;
}

SdlWindow::SdlWindow(SdlPlatform& platform, SDL_Window* window, SDL_GLContext context)
    : platform_(&platform), window_(window), context_(context), id_(SDL_GetWindowID(window)) {}

SdlWindow::~SdlWindow() { release(); }

// Leaves the platform's set first, so it holds no pointer to a released window. The context goes
// before its window, and both are nulled so that later calls, a second release among them, do
// nothing.
void SdlWindow::release() {
  if (!window_) return;
  platform_->forget(this);
  SDL_GL_DeleteContext(context_);
  SDL_DestroyWindow(window_);
  context_ = nullptr;
  window_ = nullptr;
}

void SdlWindow::setTitle(const std::string& title) {
  if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void SdlWindow::resize(int width, int height) {
  if (window_) SDL_SetWindowSize(window_, width, height);
}

void SdlWindow::move(int x, int y) {
  if (window_) SDL_SetWindowPosition(window_, x, y);
}

bool SdlWindow::setFullscreen(bool fullscreen) {
  if (!window_) return false;
  SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  // Returns what SDL reports afterwards, so the caller learns whether the switch took effect.
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindow::setCursor(ui::MouseCursor cursor) {
  if (!window_) return;
  // When no cursor could be made, the current cursor stays.
  if (SDL_Cursor* made = platform_->systemCursor(cursor)) SDL_SetCursor(made);
}

DrawableSize SdlWindow::drawableSize() const {
  DrawableSize size;
  // Once released, the size stays as DrawableSize starts. Otherwise it is in pixels, which can
  // exceed the window size on high-DPI displays.
  if (window_) SDL_GL_GetDrawableSize(window_, &size.width, &size.height);
  return size;
}

void SdlWindow::makeCurrent() {
  if (window_) SDL_GL_MakeCurrent(window_, context_);
}

void SdlWindow::present() {
  if (window_) SDL_GL_SwapWindow(window_);
}

}  // namespace lime::_internal::backend::sdl
