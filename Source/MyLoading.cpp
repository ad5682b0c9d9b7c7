#include "MyLoading.h"

#include <string>

#include "MovieClipCast.h"
#include "openfl/utils/Assets.h"
#include "runtime/Error.h"
#include "runtime/Log.h"

namespace {

// Whether the frame listener can act on this frame of a loading clip of `total`
// frames: the frame exists, and the stop test, which comes first, does not take it.
bool actsOn(int frame, int total) { return frame <= total && frame != total - 1; }

}  // namespace

void MyLoading::checkLoadingClip() {
  // A probe instance of its own, so the screen's clip is never moved to look.
  auto probe = castMovieClip(rootTimeline("loading:")->getChildAt(0));
  const int total = probe->totalFrames();
  struct Need {
    int frame;
    int lastIndex;
  };
  // Frame 5 hides child 1 and gives the start button its picture (Main takes it
  // even when the listener never sees frame 5); frame 8 shows 1 and hides 2.
  for (const Need need : {Need{5, 1}, Need{8, 2}}) {
    if (need.frame == 8 && !actsOn(need.frame, total)) continue;
    probe->gotoAndStop(need.frame);
    for (int index = 1; index <= need.lastIndex; ++index) {
      if (!probe->getChildAt(index)) {
        throw runtime::Error("The loading clip has no child at index " + std::to_string(index) + " on frame " +
                             std::to_string(probe->currentFrame()));
      }
    }
  }
}

MyLoading::MyLoading() {
  auto root = rootTimeline("loading:");
  loading = castMovieClip(root->getChildAt(0));
  if (!loading) throw runtime::Error("The loading screen's timeline has no clip at index 0");
  loading->stop();
  auto inner = castMovieClip(loading->getChildAt(0));
  if (!inner) throw runtime::Error("The loading clip has no clip at index 0");
  inner->stop();
  checkLoadingClip();
  addChild(loading);
}

MyLoading::~MyLoading() {
  loading->removeEventListener(openfl::events::Event::ENTER_FRAME, {this, &MyLoading::onEnterFrame_loading});
}

void MyLoading::loadingStart() {
  VESK_TRACE("loadingStart");
  loadingF = true;
  loading->gotoAndStop(1);
  loading->addEventListener(openfl::events::Event::ENTER_FRAME, {this, &MyLoading::onEnterFrame_loading});
}

void MyLoading::loadingNext() {
  VESK_TRACE("loadingNext");
  loadingF = false;
  loading->gotoAndPlay(3);
}

openfl::display::DisplayObject& MyLoading::loadingChild(int index) const {
  auto child = loading->getChildAt(index);
  if (!child) {
    throw runtime::Error("The loading clip has no child at index " + std::to_string(index) + " on frame " +
                         std::to_string(loading->currentFrame()));
  }
  return *child;
}

void MyLoading::onEnterFrame_loading(openfl::events::Event&) {
  VESK_TRACE("current:" + std::to_string(loading->currentFrame()));
  if (loadingF) return;
  const int frame = loading->currentFrame();
  if (frame == loading->totalFrames() - 1) {
    loadingStop();
  } else if (frame == 8) {
    loadingChild(1).visible = true;
    loadingChild(2).visible = false;
  } else if (frame == 5) {
    loadingChild(1).visible = false;
  }
}

void MyLoading::loadingStop() {
  VESK_TRACE("loadingStop");
  if (loading->hasEventListener(openfl::events::Event::ENTER_FRAME)) {
    loading->removeEventListener(openfl::events::Event::ENTER_FRAME, {this, &MyLoading::onEnterFrame_loading});
  }
  VESK_TRACE("totals:" + std::to_string(loading->totalFrames()));
  loading->gotoAndStop(loading->totalFrames() - 1);
}
