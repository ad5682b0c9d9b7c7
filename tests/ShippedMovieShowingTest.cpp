// The shipped movie shown through the scene classes on a headless window, the
// kit's clock moved by the test: the loading screen runs to its stop frame, the
// movie waits at its "stop" label, resumes on a click, starts its music and effects
// at the frames of the clip data, and ends on its second-to-last frame by jumping
// back to its "loop" label while the finish picture fades in.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ApplicationMain.h"
#include "DocumentClass.h"
#include "ManifestResources.h"
#include "lime/utils/Assets.h"
#include "lime/utils/Log.h"
#include "lime/utils/Preloader.h"
#include "openfl/Lib.h"
#include "openfl/display/Application.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"
#include "runtime/Log.h"
#include "support/AssetRegistry.h"
#include "support/DebugLines.h"
#include "support/HeadlessApp.h"
#include "support/ScopedVariable.h"

namespace vesk::test {
namespace {

using PE = lime::_internal::backend::PlatformEvent;

class ShippedMovieShowing : public HeadlessApp {
 protected:
  ShippedMovieShowing() {
    resetAssetRegistry();
    lime::utils::Log::throwErrors = true;
  }
  ~ShippedMovieShowing() override {
    document.reset();
    openfl::Lib::application.reset();
    resetAssetRegistry();
  }

  // Preloads the shipped tree, opens the window and hands its stage over.
  void start() {
    runtime::Dynamic config = runtime::Dynamic::object();
    config.set("rootPath", std::string(VESK_ASSETS_DIR));
    ManifestResources::init(config);
    lime::utils::Preloader preloader;
    ApplicationMain::preload(preloader, [] {});
    loop.runUntil([&] { return preloader.complete; });

    app = std::make_shared<openfl::display::Application>();
    openfl::Lib::application = app;
    runtime::Dynamic attributes = runtime::Dynamic::object();
    attributes.set("frameRate", 30);
    app->createWindow(attributes);
    auto stage = std::static_pointer_cast<openfl::display::Window>(app->window)->stage;
    stage->addChild(std::make_shared<openfl::display::MovieClip>());
    document =
        DocumentClass::make(*std::dynamic_pointer_cast<openfl::display::DisplayObjectContainer>(stage->getChildAt(0)));
  }

  void frame() {
    clock->advance(std::max(app->timeUntilNextFrame(), 1.0));
    app->step();
  }
  // Window frames until `done`, at most `limit` of them; false when it never came.
  bool framesUntil(const std::function<bool()>& done, int limit) {
    for (int i = 0; i < limit && !done(); ++i) frame();
    return done();
  }
  void click() {
    pushClick(400, 300);
    app->step();
  }
  // The lines of the sound scripts, in order.
  std::vector<std::string> soundLines() const {
    std::vector<std::string> out;
    std::copy_if(lines.begin(), lines.end(), std::back_inserter(out), [](const std::string& line) {
      return line.rfind("[fSoundPlay]", 0) == 0 || line.rfind("[fSePlay]", 0) == 0;
    });
    return out;
  }
  int count(const std::string& line) const { return int(std::count(lines.begin(), lines.end(), line)); }

  // What is drawn and heard plays no part here; the timelines, scripts and players do.
  ScopedVariable renderer{"VESK_RENDERER", "null"};
  ScopedVariable audio{"VESK_AUDIO", "null"};
  std::shared_ptr<openfl::display::Application> app;
  std::shared_ptr<DocumentClass> document;
  // The debug lines' messages, without the "file:line: " in front.
  std::vector<std::string> lines;
  DebugLines debugLines{[this](const std::string& line) {
    const std::size_t afterFile = line.find(':');
    lines.push_back(line.substr(line.find(": ", afterFile + 1) + 2));
  }};
};

TEST_F(ShippedMovieShowing, FromTheLoadingScreenThroughTheStopToTheLoopedEnd) {
  start();
  // The movie's bundle loads on the kit's workers; the scene hears of it on the loop.
  auto load = lime::utils::Assets::loadLibrary("vesk");
  loop.runUntil([&] { return load.isComplete() || load.isError(); });
  ASSERT_TRUE(framesUntil([&] { return document->stageF == STAGE_F::LOADING_OK; }, 10))
      << "the movie library did not load";
  // The loading screen plays its closing part and comes to rest on its stop frame.
  ASSERT_TRUE(framesUntil([&] { return count("loadingStop") == 1; }, 120));
  EXPECT_EQ(count("totals:24"), 1);
  EXPECT_EQ(document->myLoading->loading->currentFrame(), 23);

  lines.clear();
  click();
  ASSERT_EQ(document->stageF, STAGE_F::MOVIE);
  // At 24 frames a second against the window's 30, 95 frames take under 5 s.
  ASSERT_TRUE(framesUntil([&] { return document->stageF == STAGE_F::STOP; }, 150));
  EXPECT_EQ(document->clip->currentFrame(), 96);
  EXPECT_TRUE(document->StageButton->visible);
  EXPECT_EQ(soundLines(),
            (std::vector<std::string>{"[fSoundPlay]", "[fSePlay]vesk[0](31)", "[fSoundPlay]", "[fSePlay]vesk[1](96)"}));

  // It waits for the click.
  for (int i = 0; i < 30; ++i) frame();
  EXPECT_EQ(document->clip->currentFrame(), 96);
  click();
  EXPECT_EQ(document->stageF, STAGE_F::MOVIE);
  EXPECT_EQ(document->clip->currentFrame(), 97);

  lines.clear();
  ASSERT_TRUE(framesUntil([&] { return document->stageF == STAGE_F::END; }, 220));
  EXPECT_EQ(count("loopF:193"), 1);
  EXPECT_EQ(count("myFin start"), 1);
  // The jump to the "loop" frame; the same window frame may advance one more.
  EXPECT_GE(document->clip->currentFrame(), 193);
  EXPECT_LE(document->clip->currentFrame(), 194);
  // Frame 161 is in both tables: its effect plays, the night music goes on.
  EXPECT_EQ(soundLines(), (std::vector<std::string>{"[fSoundPlay]", "[fSePlay]vesk[2](161)", "[fSePlay]vesk[3](181)"}));

  // The tail plays on from the "loop" frame under the finish picture.
  for (int i = 0; i < 40; ++i) frame();
  EXPECT_EQ(document->stageF, STAGE_F::END);
  EXPECT_GT(document->clip->currentFrame(), 193);
  EXPECT_EQ(count("updateAnimation"), 10);
  EXPECT_TRUE(document->myFin->visible);
}

}  // namespace
}  // namespace vesk::test
