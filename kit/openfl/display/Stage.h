#pragma once
// The stage of a window: its size and colour, and the per-frame work. It hooks into
// the application's frame (onUpdate) and the window's draw (onRender); the display
// list's "enterFrame", timeline advance and drawing run from those two hooks.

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

  Window& window() const { return *window_; }

  int stageWidth() const;
  int stageHeight() const;
  // The background colour 0xRRGGBB: the window is cleared with it every frame.
  std::uint32_t color() const;
  void setColor(std::uint32_t color);

  // Frames seen so far (one per application frame).
  std::uint64_t frames() const { return frames_; }

  // Per-frame work, called by the hooks. __update runs once a frame before any
  // window draws: "enterFrame" to the listeners, then the timelines advance.
  // __render draws the display list into the cleared window.
  void __update(int deltaTime);
  void __render(const lime::ui::RenderContext& context);

 private:
  Window* window_;
  lime::app::Event<int>::Handle updateHandle_ = 0;
  lime::app::Event<const lime::ui::RenderContext&>::Handle renderHandle_ = 0;
  std::uint64_t frames_ = 0;
};

}  // namespace openfl::display
