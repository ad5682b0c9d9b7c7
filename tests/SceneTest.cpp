// The scene controller on a headless window: the loading screen, the start button,
// the movie's labels, the end with the finish picture and a replay, driven by the
// kit's clock, its timelines and mouse input through the platform.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ApplicationMain.h"
#include "DocumentClass.h"
#include "openfl/Lib.h"
#include "openfl/display/Application.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/Shape.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Timeline.h"
#include "openfl/display/Window.h"
#include "openfl/events/FullScreenEvent.h"
#include "openfl/events/UncaughtErrorEvent.h"
#include "openfl/utils/AssetLibrary.h"
#include "support/DebugLines.h"
#include "support/HeadlessApp.h"
#include "support/RegistryFixtures.h"

namespace vesk::test {
namespace {

using openfl::display::FrameLabel;
using openfl::display::MovieClip;
using PE = lime::_internal::backend::PlatformEvent;

// Frames with fixed children: `children` shapes made once and kept on every frame.
class PlainTimeline final : public openfl::display::Timeline {
 public:
  PlainTimeline(int frames, double rate, std::vector<FrameLabel> labels, int children)
      : frames_(frames), rate_(rate), labels_(std::move(labels)), children_(children) {}
  double frameRate() const override { return rate_; }
  int totalFrames() const override { return frames_; }
  const std::vector<FrameLabel>& labels() const override { return labels_; }
  void attach(MovieClip& clip) override {
    for (int i = 0; i < children_; ++i) {
      if (i == 0) {
        clip.addChild(std::make_shared<MovieClip>());
      } else {
        clip.addChild(std::make_shared<openfl::display::Shape>());
      }
    }
  }
  void enterFrame(int) override {}

 private:
  int frames_;
  double rate_;
  std::vector<FrameLabel> labels_;
  int children_;
};

// "loading": a root whose child 0 is the loading clip. "vesk": the movie, loaded
// when the test says so.
class ClipLibrary final : public openfl::utils::AssetLibrary {
 public:
  ClipLibrary(int frames, double rate, std::vector<FrameLabel> labels, bool loadingScreen)
      : frames_(frames), rate_(rate), labels_(std::move(labels)), loadingScreen_(loadingScreen) {}

  std::shared_ptr<MovieClip> getMovieClip(const std::string& name) override {
    if (name != "") return nullptr;
    auto own = std::make_shared<MovieClip>(std::make_unique<PlainTimeline>(frames_, rate_, labels_, 0));
    if (!loadingScreen_) return own;
    auto root = std::make_shared<MovieClip>();
    root->addChild(std::make_shared<MovieClip>(std::make_unique<PlainTimeline>(frames_, rate_, labels_, 3)));
    return root;
  }
  LoadFuture load() override { return promise.future(); }
  void finish() {
    // The settled state holds this library: it must not stay in a member of it.
    auto settling = std::exchange(promise, {});
    settling.complete(shared_from_this());
  }

  lime::app::Promise<std::shared_ptr<lime::utils::AssetLibrary>> promise;

 private:
  int frames_;
  double rate_;
  std::vector<FrameLabel> labels_;
  bool loadingScreen_;
};

// The "default" library's texts and pictures, put in place without files.
class DataLibrary final : public lime::utils::AssetLibrary {
 public:
  bool exists(std::string_view id, std::optional<std::string_view>) const override {
    return id == "data/vesk.dat" || id == "data/fin.png";
  }
  std::optional<std::string> getText(const std::string& id) override {
    if (id == "data/vesk.dat") return text;
    return std::nullopt;
  }
  std::shared_ptr<lime::graphics::Image> getImage(const std::string& id) override {
    return id == "data/fin.png" ? image : nullptr;
  }
  std::string text;
  std::shared_ptr<lime::graphics::Image> image;
};

class SceneTest : public HeadlessApp {
 protected:
  SceneTest() {
    resetAssetRegistry();
    lime::utils::Log::throwErrors = true;
    auto data = std::make_shared<DataLibrary>();
    data->text = "{\"width\":800,\"height\":600}\n{\"0\":\"bgm\",\"5\":\"none\"}\n7";
    data->image = lime::graphics::Image::fromBytes(registrytest::smallPng(200));
    lime::utils::Assets::registerLibrary("default", data);
    lime::utils::Assets::registerLibrary("loading",
                                         std::make_shared<ClipLibrary>(12, 30, std::vector<FrameLabel>{}, true));
  }
  ~SceneTest() override {
    document.reset();
    openfl::Lib::application.reset();
    resetAssetRegistry();
  }

  // The window, the stage handed over, the movie library registered but not loaded.
  void showMovie(int frames, std::vector<FrameLabel> labels) {
    movie = std::make_shared<ClipLibrary>(frames, 30, std::move(labels), false);
    lime::utils::Assets::registerLibrary("vesk", movie);
    app = std::make_shared<openfl::display::Application>();
    openfl::Lib::application = app;
    runtime::Dynamic attributes = runtime::Dynamic::object();
    attributes.set("frameRate", 30);
    app->createWindow(attributes);
    stage = std::static_pointer_cast<openfl::display::Window>(app->window)->stage;
    auto root = std::make_shared<MovieClip>();
    stage->addChild(root);
    ApplicationMainStart();
  }
  void ApplicationMainStart();

  void frames(int count) {
    for (int i = 0; i < count; ++i) {
      clock->advance(std::max(app->timeUntilNextFrame(), 1.0));
      app->step();
    }
  }
  void click() {
    for (auto type : {PE::Type::MouseMove, PE::Type::MouseDown, PE::Type::MouseUp}) {
      PE event = windowEvent(type, app->window->id());
      event.x = 400;
      event.y = 300;
      platform->push(event);
    }
    app->step();
  }
  bool saw(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }

  std::shared_ptr<openfl::display::Application> app;
  std::shared_ptr<openfl::display::Stage> stage;
  std::shared_ptr<ClipLibrary> movie;
  std::shared_ptr<DocumentClass> document;
  // The debug lines' messages, without the "file:line: " in front.
  std::vector<std::string> lines;
  DebugLines debugLines{[this](const std::string& line) {
    const std::size_t afterFile = line.find(':');
    lines.push_back(line.substr(line.find(": ", afterFile + 1) + 2));
  }};
};

void SceneTest::ApplicationMainStart() {
  auto current = std::dynamic_pointer_cast<openfl::display::DisplayObjectContainer>(stage->getChildAt(0));
  document = DocumentClass::make(*current);
}

TEST_F(SceneTest, AShowingWithAStopAndAnEndThenAReplay) {
  showMovie(20, {{"stop", 6}, {"play", 8}});
  EXPECT_EQ(document->stageF, STAGE_F::LOADING);
  EXPECT_EQ(app->window->width(), 800);
  EXPECT_FALSE(document->StageButton->visible);
  EXPECT_EQ(lines, (std::vector<std::string>{"len:3", "se:7", "se len:1", "7. 0", "[SecenInit]", "[myFin][stop]",
                                             "[SecneLoading]", "loadingStart"}));

  click();  // the button is hidden while loading: nothing happens
  EXPECT_EQ(document->stageF, STAGE_F::LOADING);

  movie->finish();
  frames(1);
  EXPECT_EQ(document->stageF, STAGE_F::LOADING_OK);
  EXPECT_TRUE(saw("f:0 add fSoundPlay()"));
  EXPECT_TRUE(saw("f:7 add fSePlay()"));
  EXPECT_TRUE(document->StageButton->visible);

  lines.clear();
  click();
  EXPECT_EQ(document->stageF, STAGE_F::MOVIE);
  EXPECT_EQ(document->clip->currentFrame(), 1);
  EXPECT_TRUE(saw("[stageClick]LOADING_OK"));
  EXPECT_TRUE(saw("[fSoundPlay]"));  // the music of frame index 0 starts inside the click
  EXPECT_FALSE(document->myLoading->visible);

  frames(10);
  EXPECT_EQ(document->stageF, STAGE_F::STOP);
  EXPECT_EQ(document->clip->currentFrame(), 6);
  click();
  EXPECT_EQ(document->stageF, STAGE_F::STOP);
  EXPECT_EQ(document->clip->currentFrame(), 7);
  click();
  EXPECT_EQ(document->stageF, STAGE_F::MOVIE);
  EXPECT_EQ(document->clip->currentFrame(), 8);
  EXPECT_TRUE(saw("[fSePlay]vesk[0](8)"));

  frames(30);
  EXPECT_EQ(document->stageF, STAGE_F::END);
  EXPECT_EQ(document->clip->currentFrame(), 19);  // the second-to-last frame, stopped
  EXPECT_TRUE(saw("loopF:-1"));
  EXPECT_TRUE(saw("myFin start"));
  EXPECT_TRUE(document->myFin->visible);

  // The finish picture fades in over ten ticks a tenth of a second apart.
  for (int i = 0; i < 40; ++i) frames(1);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "updateAnimation"), 10);
  EXPECT_DOUBLE_EQ(document->myFin->FinBitmap->alpha(), 0.9999999999999999);

  click();  // a replay
  EXPECT_EQ(document->stageF, STAGE_F::MOVIE);
  EXPECT_FALSE(document->myFin->visible);
  EXPECT_EQ(document->clip->currentFrame(), 1);
}

TEST_F(SceneTest, ResizeScalesByTheShorterSideAndCentres) {
  showMovie(10, {});
  struct Case {
    int w, h;
    double scale, x, y;
  };
  for (const Case& c : std::vector<Case>{{800, 600, 1, 0, 0},
                                         {1000, 600, 1, 100, 0},
                                         {600, 800, 0.75, 0, 175},
                                         {700, 600, 1, -50, 0},
                                         {500, 500, 500.0 / 600, (500 - 800 * 500.0 / 600) / 2, 0}}) {
    app->window->resize(c.w, c.h);
    openfl::events::Event resize(openfl::events::Event::RESIZE);
    stage->dispatchEvent(resize);
    EXPECT_DOUBLE_EQ(document->myStage->scaleX(), c.scale) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(document->myStage->x(), c.x) << c.w << "x" << c.h;
    EXPECT_DOUBLE_EQ(document->myStage->y(), c.y) << c.w << "x" << c.h;
  }
}

// The hand-over through ApplicationMain.start: the container it chooses, the one
// "resize" after the scene is built, the "fullScreen" event, and the guard.
class HandOverTest : public SceneTest {
 protected:
  void window() {
    movie = std::make_shared<ClipLibrary>(10, 30, std::vector<FrameLabel>{}, false);
    lime::utils::Assets::registerLibrary("vesk", movie);
    app = std::make_shared<openfl::display::Application>();
    openfl::Lib::application = app;
    app->createWindow(runtime::Dynamic::object());
    stage = std::static_pointer_cast<openfl::display::Window>(app->window)->stage;
    stage->addEventListener(openfl::events::Event::RESIZE,
                            [this](openfl::events::Event&) { events.push_back("resize"); });
    stage->addEventListener(openfl::events::FullScreenEvent::FULL_SCREEN, [this](openfl::events::Event& e) {
      auto& full = dynamic_cast<openfl::events::FullScreenEvent&>(e);
      events.push_back(std::string("fullScreen ") + (full.fullScreen() && full.interactive() ? "true" : "false"));
    });
  }
  std::vector<std::string> events;
};

TEST_F(HandOverTest, TheDocumentGoesIntoTheFirstContainerOrANewClip) {
  struct Case {
    const char* name;
    std::shared_ptr<openfl::display::DisplayObject> first;  // the stage's child 0 before, or null
    bool newClip;
  };
  for (const Case& c : std::vector<Case>{{"root clip", std::make_shared<MovieClip>(), false},
                                         {"no child", nullptr, true},
                                         {"a bitmap", std::make_shared<openfl::display::Bitmap>(), true}}) {
    window();
    stage->removeChildren(0, stage->numChildren() - 1);  // the kit's root clip goes; the case sets child 0
    if (c.first) stage->addChild(c.first);
    ApplicationMain::start(stage);
    auto holder = c.newClip ? stage->getChildAt(stage->numChildren() - 1) : c.first;
    auto container = std::dynamic_pointer_cast<openfl::display::DisplayObjectContainer>(holder);
    ASSERT_TRUE(container) << c.name;
    EXPECT_TRUE(std::dynamic_pointer_cast<DocumentClass>(container->getChildAt(0))) << c.name;
    if (c.first) {
      EXPECT_EQ(stage->getChildAt(0), c.first) << c.name;
    }
    EXPECT_EQ(events, std::vector<std::string>{"resize"}) << c.name;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "[Resize]"), 1) << c.name;
    events.clear();
    lines.clear();
    stage.reset();
    openfl::Lib::application.reset();
    app.reset();
  }
}

TEST_F(HandOverTest, AGuardedFaultStopsBeforeTheResize) {
  window();
  stage->addChild(std::make_shared<MovieClip>());
  lime::utils::Assets::registerLibrary("default", std::make_shared<DataLibrary>());  // no clip data
  int announced = 0;
  stage->__uncaughtErrorEvents->addEventListener(openfl::events::UncaughtErrorEvent::UNCAUGHT_ERROR,
                                                 [&](openfl::events::Event& e) {
                                                   ++announced;
                                                   e.preventDefault();
                                                 });
  EXPECT_NO_THROW(ApplicationMain::start(stage));
  EXPECT_EQ(announced, 1);
  EXPECT_TRUE(events.empty());
}

TEST_F(HandOverTest, WithoutAGuardTheFaultLeavesStart) {
  window();
  stage->addChild(std::make_shared<MovieClip>());
  lime::utils::Assets::registerLibrary("default", std::make_shared<DataLibrary>());
  EXPECT_THROW(ApplicationMain::start(stage), std::exception);
  EXPECT_TRUE(events.empty());
}

}  // namespace
}  // namespace vesk::test
