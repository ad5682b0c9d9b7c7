// create's preloading over the headless backend and a movie folder: the kit's
// preloader completes on the loop and the stage is handed over, inside exec.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ApplicationMain.h"
#include "lime/ui/Window.h"
#include "lime/utils/Assets.h"
#include "lime/utils/Log.h"
#include "lime/utils/Preloader.h"
#include "openfl/Lib.h"
#include "openfl/display/Application.h"
#include "support/AssetRegistry.h"
#include "support/DebugLines.h"
#include "support/HeadlessApp.h"
#include "support/MovieTree.h"

namespace vesk::test {
namespace {

using lime::_internal::backend::PlatformEvent;

class ApplicationMainPreload : public HeadlessApp {
 protected:
  ~ApplicationMainPreload() override {
    openfl::Lib::application.reset();
    resetAssetRegistry();
  }

  std::vector<std::string> traces;
  DebugLines debugLines{[this](const std::string& line) { traces.push_back(line); }};
};

TEST_F(ApplicationMainPreload, CreateHandsTheStageOverOnceTheDataTreeHasLoaded) {
  // The loop sleeps while the loads run on the workers; once preloading is over the
  // window is closed, as a user would.
  closeWindowWhen([] { return openfl::Lib::application->preloader->complete; });
  runtime::Dynamic config = runtime::Dynamic::object();
  MovieTree tree;
  config.set("rootPath", tree.path().string());
  ApplicationMain::create(config);

  auto app = openfl::Lib::application;
  ASSERT_TRUE(app);
  EXPECT_TRUE(app->preloader->complete);
  EXPECT_EQ(app->preloader->libraryNames(), (std::vector<std::string>{"loading", "default"}));
  EXPECT_TRUE(lime::utils::Assets::preloadComplete);
  // The hand-over ran once: one scene, built in the kit's root clip, scaled once.
  for (const char* line : {": [SecneLoading]", ": [Resize]"}) {
    EXPECT_EQ(std::count_if(traces.begin(), traces.end(),
                            [&](const std::string& trace) { return trace.find(line) != std::string::npos; }),
              1)
        << line;
  }
  ASSERT_FALSE(exits.empty());
  EXPECT_EQ(exits.front(), 0);
}

}  // namespace
}  // namespace vesk::test
