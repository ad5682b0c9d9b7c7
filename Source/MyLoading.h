#pragma once
// The loading screen: the first clip of the "loading" library's root timeline. It
// waits on frame 1 while the movie loads, then plays its closing part from frame 3
// and comes to rest on its second-to-last frame, acting on fixed frames as its own
// "enterFrame" listener sees them.

#include <memory>

#include "openfl/display/MovieClip.h"
#include "openfl/display/Sprite.h"
#include "openfl/events/Event.h"

class MyLoading : public openfl::display::Sprite {
 public:
  MyLoading();
  ~MyLoading() override;

  bool loadingF = false;
  std::shared_ptr<openfl::display::MovieClip> loading;

  void loadingStart();
  void loadingNext();
  void loadingStop();
  void onEnterFrame_loading(openfl::events::Event& event);

 private:
  // Raises an error naming the first child the frame actions or the start button
  // would miss in the library's loading clip, before the screen is built.
  static void checkLoadingClip();
  // A child of the loading clip that the frame actions need; its absence is an
  // error that names it, rather than a null dereference.
  openfl::display::DisplayObject& loadingChild(int index) const;
};
