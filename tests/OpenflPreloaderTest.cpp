/*
 * Tests the display kit's Preloader together with its display. `update` passes progress to the
 * display, and `start` has the display finish loading and then unload before `onComplete` fires.
 * After that, further updates and starts do nothing the journal can see. `RecordingDisplay` writes
 * each call it receives into a journal so the order can be checked. The default display is a bar:
 * its fill follows loaded over total, capped at full. On a stage it sits on `Lib::current` until
 * start removes it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "lime/ui/Window.h"
#include "openfl/Lib.h"
#include "openfl/display/Application.h"
#include "openfl/display/DefaultPreloader.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/Preloader.h"
#include "openfl/display/Stage.h"
#include "support/HeadlessApp.h"

namespace {

// Records what the preloader tells its display, in order.
class RecordingDisplay : public openfl::display::DefaultPreloader {
 public:
  // Keeps a reference to the caller's journal, so the journal must outlive the display. In the
  // test it is declared first.
  explicit RecordingDisplay(std::vector<std::string>& journal) : journal_(journal) {}
  void onUpdate(int loaded, int total) override {
    // The base display is called first, so its own state has changed before the journal records
    // the call.
    DefaultPreloader::onUpdate(loaded, total);
    journal_.push_back("update " + std::to_string(loaded) + "/" + std::to_string(total));
  }
  void onLoaded() override {
    DefaultPreloader::onLoaded();
    journal_.push_back("loaded");
  }
  void onUnload() override {
    DefaultPreloader::onUnload();
    journal_.push_back("unload");
  }

 private:
  std::vector<std::string>& journal_;
};

TEST(OpenflPreloader, StartClosesTheDisplayThenCompletesOnceWithinTheCall) {
  std::vector<std::string> journal;
  auto display = std::make_shared<RecordingDisplay>(journal);
  openfl::display::Preloader preloader(display);
  preloader.onComplete.add(
      [&] { journal.push_back(std::string("complete, unloaded ") + (display->isUnloaded() ? "yes" : "no")); });

  preloader.update(100, 400);
  // 100 of 400 is 0.25.
  EXPECT_DOUBLE_EQ(display->percentLoaded(), 0.25);
  preloader.start();
  EXPECT_TRUE(display->isLoaded());
  EXPECT_TRUE(display->isUnloaded());
  EXPECT_TRUE(preloader.isComplete());
  // A second start adds nothing, so the journal holds a single "complete".
  preloader.start();
  preloader.update(400, 400);  // the display is down: no more progress
  // "complete" comes last and already sees the display unloaded, because start closes the display
  // before it completes.
  EXPECT_EQ(journal, (std::vector<std::string>{"update 100/400", "loaded", "unload", "complete, unloaded yes"}));
}

TEST(OpenflPreloader, DefaultDisplayBar) {
  openfl::display::Preloader preloader;
  ASSERT_TRUE(preloader.display());
  auto& bar = *preloader.display();
  // Before any update the total is unknown and the bar reads 0.
  EXPECT_EQ(bar.percentLoaded(), 0);  // total unknown
  // With a total of 0 the percentage stays 0 instead of dividing by zero.
  preloader.update(50, 0);
  EXPECT_EQ(bar.percentLoaded(), 0);
  // 300 of 200 would be 1.5. The percentage is capped at 1, while loaded and total keep the values
  // given.
  preloader.update(300, 200);  // never past full
  EXPECT_EQ(bar.percentLoaded(), 1);
  EXPECT_EQ(bar.loaded(), 300);
  EXPECT_EQ(bar.total(), 200);
}

using OpenflPreloaderOnStage = vesk::test::HeadlessApp;

TEST_F(OpenflPreloaderOnStage, TheBarIsOnTheRootClipWhileItRunsCentredAndFilledByProgress) {
  openfl::display::Application app;
  app.createWindow(runtime::Dynamic::object());  // 800 by 600
  openfl::display::Preloader preloader;
  auto bar = preloader.display();
  EXPECT_EQ(bar->parent(), openfl::Lib::current.get());
  // With a full fill 200 wide, as the last case below shows, (800 − 200) / 2 = 300 centres the bar
  // across the window.
  EXPECT_DOUBLE_EQ(bar->x(), 300);
  EXPECT_DOUBLE_EQ(bar->y(), 295);

  struct Case {
    int loaded, total;
    double filledTo;
  };
  // The fill ends at 0 for 0 of 0, at 150 for 150 of 200, and at 200 for 400 of 200, where it is
  // capped.
  for (const auto& c : std::vector<Case>{{0, 0, 0}, {150, 200, 150}, {400, 200, 200}}) {
    preloader.update(c.loaded, c.total);
    if (c.filledTo > 0) {
      // A point one pixel inside the fill's right edge must be covered. When the fill ends at 0
      // there is nothing to probe inside.
      EXPECT_TRUE(bar->graphics().hitTestFill(c.filledTo - 1, 5)) << c.loaded;
    }
    // A point one pixel past the fill's edge must not be covered.
    EXPECT_FALSE(bar->graphics().hitTestFill(c.filledTo + 1, 5)) << c.loaded;
  }
  preloader.start();
  EXPECT_EQ(bar->parent(), nullptr);
  // Start takes the bar off the root clip and leaves the root clip with no children.
  EXPECT_EQ(openfl::Lib::current->numChildren(), 0);
}

}  // namespace
