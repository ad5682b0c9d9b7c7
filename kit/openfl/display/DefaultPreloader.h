#pragma once
// The stock preloader display: a progress bar in the middle of the stage while the
// preload set loads, an outline with a fill that grows with the bytes loaded, drawn
// over the window's background colour. It stays centred when the stage resizes.

#include "openfl/display/Sprite.h"

namespace openfl::display {

class DefaultPreloader : public Sprite {
 public:
  // The bar's size and colour.
  static constexpr double kBarWidth = 200;
  static constexpr double kBarHeight = 10;
  static constexpr std::uint32_t kBarColor = 0x808080;

  DefaultPreloader();
  ~DefaultPreloader() override;

  // Bytes loaded of bytes total so far.
  virtual void onUpdate(int loaded, int total);
  // Loading is complete; the display may play its closing.
  virtual void onLoaded();
  // The display is taken down.
  virtual void onUnload();

  int loaded() const { return loaded_; }
  int total() const { return total_; }
  // The bar's fill, 0 to 1; 0 while the total is unknown.
  double percentLoaded() const;
  bool isLoaded() const { return isLoaded_; }
  bool isUnloaded() const { return isUnloaded_; }

 private:
  // Draws the bar for the progress so far, centred on the stage once on one.
  void redraw();
  void onAddedToStage(events::Event&);
  void onRemovedFromStage(events::Event&);
  void onStageResize(events::Event&);

  int loaded_ = 0;
  int total_ = 0;
  bool isLoaded_ = false;
  bool isUnloaded_ = false;
  // The stage whose resizes this display follows, while on one.
  std::weak_ptr<events::EventDispatcher> resizeSource_;
};

}  // namespace openfl::display
