#pragma once
// The stage of a window: its size and colour, and the per-frame work. It hooks into
// the application's frame (onUpdate) and the window's draw (onRender); the display
// list's "enterFrame", timeline advance and drawing run from those two hooks.
// Others may hold the stage longer than its window lives: the window lets go of
// it first (detach), and from then on the stage is inert.

#include <cstdint>

#include "lime/app/Event.h"
#include "lime/ui/Window.h"

namespace openfl::display {

class Window;

class Stage {
 public:
  explicit Stage(Window& window);
  ~Stage();

  Stage(const Stage&) = delete;
  Stage& operator=(const Stage&) = delete;

  // The stage's window; null once the window has gone.
  Window* window() const { return window_; }

  // The window's size; 0 once the window has gone.
  int stageWidth() const;
  int stageHeight() const;
  // The background colour 0xRRGGBB: the renderer clears with it every frame.
  // Once the window has gone the last colour stays and setting it does nothing.
  std::uint32_t color() const;
  void setColor(std::uint32_t color);

  // Frames seen so far (one per application frame).
  std::uint64_t frames() const { return frames_; }

 private:
  friend class Window;

  // Per-frame work, called by the hooks. update runs once a frame before any
  // window draws: "enterFrame" to the listeners, then the timelines advance.
  // render clears the window with the colour and draws the display list.
  void update(int deltaTime);
  void render(const lime::ui::RenderContext& context);
  // Called by the window before it goes: unhooks the stage and forgets the window.
  void detach();

  Window* window_;
  std::uint32_t lastColor_ = 0xFFFFFF;  // the colour once the window has gone
  lime::app::Event<int>::Handle updateHandle_ = 0;
  lime::app::Event<const lime::ui::RenderContext&>::Handle renderHandle_ = 0;
  std::uint64_t frames_ = 0;
};

}  // namespace openfl::display
