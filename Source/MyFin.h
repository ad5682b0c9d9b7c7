#pragma once
// The finish picture: data/fin.png in a sprite, hidden until the movie ends, then
// faded in over one second by ten timer ticks.

#include <memory>

#include "openfl/display/Bitmap.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/Sprite.h"
#include "openfl/events/TimerEvent.h"
#include "openfl/utils/Timer.h"

class MyFin : public openfl::display::Sprite {
 public:
  MyFin();
  ~MyFin() override;

  std::shared_ptr<openfl::utils::Timer> myTimer;
  std::shared_ptr<openfl::display::BitmapData> FinBitmapData;
  std::shared_ptr<openfl::display::Bitmap> FinBitmap;

  void start();
  void stop();
  void updateAnimation(openfl::events::TimerEvent& event);
};
