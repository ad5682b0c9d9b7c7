#pragma once
// The stage of a window: the root of its display list, its size and colour, the
// per-frame work and the window's mouse input. It hooks into the application's frame
// (onUpdate), the window's draw (onRender) and the window's input and resize.
//
// Each frame: "enterFrame" to every display object on the stage (hidden ones too),
// then every playing movie clip on it moves on by the elapsed time, then the draw.
// The draw happens only when something changed since the picture on screen (any
// change counted in DisplayRevision, a new colour or drawable size) or the window
// lost its picture (expose, resize); otherwise the window keeps showing it.
// Mouse input is hit-tested top-down through the list into mouse events for the
// object under the pointer. Key presses and typed text go to the focused object: an
// input text field takes focus when clicked.
// Others may hold the stage longer than its window lives: the window lets go of
// it first (detach), and from then on the stage is inert.

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lime/app/Event.h"
#include "lime/ui/Window.h"
#include "openfl/display/DisplayObjectContainer.h"
#include "openfl/events/UncaughtErrorEvents.h"

namespace openfl::display {

class InteractiveObject;
class Window;

class Stage : public DisplayObjectContainer {
 public:
  explicit Stage(Window& window);
  ~Stage() override;

  // The stage's window; null once the window has gone.
  Window* window() const { return window_; }

  // The window's size; 0 once the window has gone.
  int stageWidth() const;
  int stageHeight() const;
  // The background colour 0xRRGGBB: the renderer clears with it every frame.
  // Once the window has gone the last colour stays and setting it does nothing.
  std::uint32_t color() const;
  void setColor(std::uint32_t color);

  // The object that takes the keyboard: null when none, or once it has left this stage.
  std::shared_ptr<InteractiveObject> focus() const;
  void setFocus(std::shared_ptr<InteractiveObject> focus);

  // Frames seen so far (one per application frame).
  std::uint64_t frames() const { return frames_; }
  // Frames drawn so far: those in which something had changed.
  std::uint64_t framesDrawn() const { return framesDrawn_; }
  // Frames drawn again after the window shows, is exposed or resized, beyond the one
  // that shows the new state.
  static constexpr int kSettleFrames = 2;

  // Where uncaught errors are announced, shared with the root clip.
  const std::shared_ptr<events::UncaughtErrorEvents> __uncaughtErrorEvents =
      std::make_shared<events::UncaughtErrorEvents>();
  // Announces the error as "uncaughtError"; unless a listener prevents its default,
  // prints it and raises it again.
  void __handleError(std::exception_ptr error);

 private:
  friend class Window;

  // Per-frame work, called by the hooks. update runs once a frame before any
  // window draws: "enterFrame" to the listeners, then the timelines advance.
  // render clears the window with the colour and draws the display list.
  void update(int deltaTime);
  void render(lime::ui::RenderContext& context);
  // Whether the picture on screen no longer shows the stage.
  bool pictureStale(const lime::ui::RenderContext& context) const;
  // Called by the window before it goes: unhooks the stage and forgets the window.
  void detach();

  enum class Press { DOWN, UP };

  void hookWindow(Window& window);
  void unhookWindow();
  // The window system threw the picture away or is changing it: draw it again, a few times.
  void loseThePicture();
  void runFrame(int deltaTime);
  // Runs the work; with an "uncaughtError" listener, an error in it goes to __handleError.
  template <typename Work>
  void guarded(Work&& work);

  // The objects below `object` that are wanted, in display-list order, parents first.
  template <typename Wanted>
  static void collect(DisplayObject& object, const Wanted& wanted, std::vector<std::shared_ptr<DisplayObject>>& into);
  void onMouseMove(double x, double y);
  void onMouseButton(double x, double y, Press press);
  void onKeyDown(int keyCode, int modifier);
  void onTextInput(const std::string& text);
  // The object mouse input at the stage point goes to: the stage when nothing else.
  std::shared_ptr<InteractiveObject> mouseTarget(double x, double y);
  // Moves the pointer: out/over and roll events, the hand cursor.
  void hover(double x, double y);
  void sendMouse(InteractiveObject& target, const char* type, double x, double y, bool bubbles = true);

  Window* window_;
  std::uint32_t lastColor_ = 0xFFFFFF;  // the colour once the window has gone
  lime::app::Event<int>::Handle updateHandle_ = 0;
  lime::app::Event<lime::ui::RenderContext&>::Handle renderHandle_ = 0;
  lime::app::Event<>::Handle exposeHandle_ = 0;
  lime::app::Event<double, double>::Handle mouseMoveHandle_ = 0;
  lime::app::Event<double, double, int>::Handle mouseDownHandle_ = 0;
  lime::app::Event<double, double, int>::Handle mouseUpHandle_ = 0;
  lime::app::Event<int, int>::Handle resizeHandle_ = 0;
  lime::app::Event<int, int>::Handle keyDownHandle_ = 0;
  lime::app::Event<const std::string&>::Handle textInputHandle_ = 0;
  std::uint64_t frames_ = 0;
  std::uint64_t framesDrawn_ = 0;
  // What the picture on screen shows; none before the first draw.
  bool pictureLost_ = true;
  // Frames still to be drawn after the window first shows, was exposed or resized,
  // whether or not anything changed: a window system busy mapping or resizing the
  // window may drop a picture swapped meanwhile, and a still scene would otherwise
  // never show again.
  int settleFrames_ = kSettleFrames;
  // The renderer asked for the next frame (see Renderer::wantsAnotherFrame).
  bool rendererAsks_ = false;
  std::uint64_t drawnRevision_ = 0;
  int drawnWidth_ = 0;
  int drawnHeight_ = 0;
  std::uint32_t drawnColor_ = 0;
  // Reused by each frame's walks.
  std::vector<std::shared_ptr<DisplayObject>> walk_;
  std::weak_ptr<InteractiveObject> hovered_;
  std::weak_ptr<InteractiveObject> pressed_;
  std::weak_ptr<InteractiveObject> focus_;
  bool buttonDown_ = false;
  bool handShown_ = false;
};

}  // namespace openfl::display
