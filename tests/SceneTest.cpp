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
#include "lime/media/AudioBuffer.h"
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
#include "support/MediaFixtures.h"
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
    return id == "data/vesk.dat" || id == "data/fin.png" || id.starts_with("data/audio/");
  }
  // Every sound the scene asks for is the same short tone.
  std::shared_ptr<lime::media::AudioBuffer> getAudioBuffer(const std::string&) override {
    static const auto tone = lime::media::AudioBuffer::fromBytes(
        testsupport::makeOggVorbis(testsupport::sineWave(441, 1, 44100, 441), 1, 44100));
    return tone;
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
  void showMovie(int frames, std::vector<FrameLabel> labels, double rate = 30) {
    movie = std::make_shared<ClipLibrary>(frames, rate, std::move(labels), false);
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
    pushClick(400, 300);
    app->step();
  }
  bool saw(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  void setClipData(std::string text) {
    std::static_pointer_cast<DataLibrary>(lime::utils::Assets::getLibrary("default"))->text = std::move(text);
  }
  // The movie loaded and the loading screen at rest on its stop frame, the trace
  // cleared: what follows is the showing's own.
  void loadAndSettle() {
    movie->finish();
    loaded = take();
    frames(12);
    ASSERT_EQ(document->myLoading->loading->currentFrame(), 11);
    ASSERT_EQ(document->stageF, STAGE_F::LOADING_OK);
    lines.clear();
  }
  // The lines written since the last call.
  std::vector<std::string> take() { return std::exchange(lines, {}); }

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
  std::vector<std::string> loaded;  // the lines of the movie's load, from loadAndSettle
};

void SceneTest::ApplicationMainStart() {
  ApplicationMain::start(stage);
  auto current = std::dynamic_pointer_cast<openfl::display::DisplayObjectContainer>(stage->getChildAt(0));
  document = std::dynamic_pointer_cast<DocumentClass>(current->getChildAt(0));
  ASSERT_TRUE(document);
}

TEST_F(SceneTest, AShowingWithAStopAndAnEndThenAReplay) {
  showMovie(20, {{"stop", 6}, {"play", 8}});
  EXPECT_EQ(document->stageF, STAGE_F::LOADING);
  EXPECT_EQ(app->window->width(), 800);
  EXPECT_FALSE(document->StageButton->visible);
  EXPECT_EQ(lines, (std::vector<std::string>{"len:3", "se:7", "se len:1", "7. 0", "[SecenInit]", "[myFin][stop]",
                                             "[SecneLoading]", "loadingStart", "[Resize]"}));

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

using Trace = std::vector<std::string>;

// Every state and what a click and a frame do in it, as the debug lines tell it:
// loading, loaded, playing, stopped on "stop" and stepped to "play", the end with a
// jump back to the last "loop" passed, and a replay from the end.
TEST_F(SceneTest, TheStateMachineThroughOneShowingAndAReplay) {
  setClipData("{\"width\":800,\"height\":600}\n{\"0\":\"bgm\",\"7\":\"none\"}\n4");
  showMovie(10, {{"stop", 3}, {"play", 5}, {"loop", 6}});
  EXPECT_EQ(take(), (Trace{"len:3", "se:4", "se len:1", "4. 0", "[SecenInit]", "[myFin][stop]", "[SecneLoading]",
                           "loadingStart", "[Resize]"}));
  click();  // LOADING: the button is hidden, the click reaches nothing; the screen waits
  EXPECT_EQ(take(), Trace{"current:1"});
  movie->finish();
  EXPECT_EQ(take(), (Trace{"!!! AnimeCompelete !!!", "f:0 add fSoundPlay()", "f:7 add fSoundPlay()",
                           "f:4 add fSePlay()", "[SecneLoading_ok]", "loadingNext"}));
  loadAndSettle();

  click();  // LOADING_OK: the movie starts on frame 1, its music inside the click
  EXPECT_EQ(take(), (Trace{"[stageClick]LOADING_OK", "[SecneMovieStart]", "[fSoundPlay]"}));
  EXPECT_EQ(document->stageF, STAGE_F::MOVIE);
  frames(3);  // 1, 2, then "stop" on 3
  EXPECT_EQ(document->stageF, STAGE_F::STOP);
  EXPECT_EQ(document->clip->currentFrame(), 3);
  click();  // a step to 4: no "play" there
  EXPECT_EQ(take(), Trace{"[stageClick]STOP"});
  EXPECT_EQ(document->stageF, STAGE_F::STOP);
  click();  // a step to 5, "play": its effect runs inside the step
  EXPECT_EQ(take(), (Trace{"[stageClick]STOP", "[fSePlay]vesk[0](5)"}));
  EXPECT_EQ(document->stageF, STAGE_F::MOVIE);
  EXPECT_FALSE(document->StageButton->visible);
  click();    // MOVIE: hidden button
  frames(4);  // 5, "loop" on 6, 7, then 8 with "none"
  EXPECT_EQ(take(), Trace{"[fSoundPlay]"});
  EXPECT_EQ(document->loopF, 6);
  frames(1);  // 9, the second-to-last frame: the end jumps back to 6, and this
              // frame's advance moves on to 7
  EXPECT_EQ(take(), (Trace{"loopF:6", "myFin start", "[myFin][start]"}));
  EXPECT_EQ(document->stageF, STAGE_F::END);
  EXPECT_EQ(document->clip->currentFrame(), 7);
  EXPECT_TRUE(document->clip->isPlaying());
  // It plays on past its end from frame 1 with the scripts, no second end, no stop.
  frames(8);  // 8 ("none"), 9, 10, 1 (music), 2, 3 ("stop", passed by), 4, 5 (effect)
  Trace fade = take();
  fade.erase(std::remove(fade.begin(), fade.end(), "updateAnimation"), fade.end());
  EXPECT_EQ(fade, (Trace{"[fSoundPlay]", "[fSoundPlay]", "[fSePlay]vesk[0](5)"}));
  EXPECT_EQ(document->stageF, STAGE_F::END);
  EXPECT_EQ(document->clip->currentFrame(), 5);

  click();  // END: a reset and a new showing from frame 1
  EXPECT_EQ(take(), (Trace{"[stageClick]END", "[SecenInit]", "[myFin][stop]", "[SecneMovieStart]", "[fSoundPlay]"}));
  EXPECT_EQ(document->loopF, -1);
  EXPECT_EQ(document->stageF, STAGE_F::MOVIE);
}

// Movies of odd shapes, each from its click to a few frames past its end.
TEST_F(SceneTest, OddMoviesEndAsTheirSecondToLastFrameSays) {
  struct Case {
    const char* name;
    int frames;
    std::vector<FrameLabel> labels;
    std::string tables;  // clip data lines 2 and 3
    int window;          // window frames after the click
    Trace trace;
    STAGE_F state;
    int frame;
    Trace registered = {};  // the frame scripts the load registers, when it matters
  };
  const Case cases[] = {
      // One frame: the second-to-last frame is 0, which never comes; each pass over
      // the end enters frame 1 again and runs its script.
      {"one frame",
       1,
       {},
       "{\"0\":\"bgm\"}",
       3,
       {"[stageClick]LOADING_OK", "[SecneMovieStart]", "[fSoundPlay]", "[fSoundPlay]", "[fSoundPlay]", "[fSoundPlay]"},
       STAGE_F::MOVIE,
       1},
      // Two frames: frame 1 is already the end.
      {"two frames",
       2,
       {},
       "{\"0\":\"bgm\"}",
       2,
       {"[stageClick]LOADING_OK", "[SecneMovieStart]", "[fSoundPlay]", "loopF:-1", "myFin start", "[myFin][start]"},
       STAGE_F::END,
       1},
      // No labels: it stops on its second-to-last frame and never shows the last.
      {"no labels",
       5,
       {},
       "{\"0\":\"bgm\"}",
       6,
       {"[stageClick]LOADING_OK", "[SecneMovieStart]", "[fSoundPlay]", "loopF:-1", "myFin start", "[myFin][start]"},
       STAGE_F::END,
       4},
      // "stop" and then "loop" on the second-to-last frame: the end comes first.
      {"stop on the second-to-last",
       5,
       {{"stop", 4}},
       "{}",
       6,
       {"[stageClick]LOADING_OK", "[SecneMovieStart]", "loopF:-1", "myFin start", "[myFin][start]"},
       STAGE_F::END,
       4},
      {"loop on the second-to-last",
       5,
       {{"loop", 4}},
       "{}",
       6,
       {"[stageClick]LOADING_OK", "[SecneMovieStart]", "loopF:-1", "myFin start", "[myFin][start]"},
       STAGE_F::END,
       4},
      // Tables naming frames past the end register their scripts, which never run.
      {"tables past the end",
       5,
       {},
       "{\"0\":\"bgm\",\"40\":\"none\"}\n9,3",
       6,
       {"[stageClick]LOADING_OK", "[SecneMovieStart]", "[fSoundPlay]", "[fSePlay]vesk[1](4)", "loopF:-1", "myFin start",
        "[myFin][start]"},
       STAGE_F::END,
       4,
       {"f:0 add fSoundPlay()", "f:40 add fSoundPlay()", "f:9 add fSePlay()", "f:3 add fSePlay()"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    setClipData("{\"width\":800,\"height\":600}\n" + c.tables);
    showMovie(c.frames, c.labels);
    take();
    loadAndSettle();
    click();
    frames(c.window);
    Trace trace = take();
    trace.erase(std::remove(trace.begin(), trace.end(), "updateAnimation"), trace.end());
    EXPECT_EQ(trace, c.trace);
    EXPECT_EQ(document->stageF, c.state);
    EXPECT_EQ(document->clip->currentFrame(), c.frame);
    if (!c.registered.empty()) {
      EXPECT_EQ(Trace(loaded.begin() + 1, loaded.begin() + 1 + long(c.registered.size())), c.registered);
    }
    document.reset();
    openfl::Lib::application.reset();
    app.reset();
    stage.reset();
  }
}

TEST_F(SceneTest, StepsPastAStopWithoutPlayEndOnTheLastFrame) {
  setClipData("{\"width\":800,\"height\":600}\n{}\n3");
  showMovie(4, {{"stop", 2}});
  loadAndSettle();
  click();
  frames(2);
  ASSERT_EQ(document->stageF, STAGE_F::STOP);
  take();
  for (int i = 0; i < 4; ++i) click();
  EXPECT_EQ(take(), (Trace{"[stageClick]STOP", "[stageClick]STOP", "[fSePlay]vesk[0](4)", "[stageClick]STOP",
                           "[fSePlay]vesk[0](4)", "[stageClick]STOP", "[fSePlay]vesk[0](4)"}));
  EXPECT_EQ(document->stageF, STAGE_F::STOP);
  EXPECT_EQ(document->clip->currentFrame(), 4);
}

// A movie faster than the window passes frames over between two "enterFrame"s: a
// label or the end on a passed frame is never seen.
TEST_F(SceneTest, AFastMoviePassesOverItsLabelsAndItsEnd) {
  setClipData("{\"width\":800,\"height\":600}\n{}");
  showMovie(6, {{"stop", 2}}, 90);  // three frames an advance: 1, 4, 1, 4, ...
  loadAndSettle();
  click();
  for (int i = 0; i < 6; ++i) {
    frames(1);
    EXPECT_EQ(document->clip->currentFrame(), i % 2 == 0 ? 4 : 1);
  }
  EXPECT_EQ(take(), (Trace{"[stageClick]LOADING_OK", "[SecneMovieStart]"}));
  EXPECT_EQ(document->stageF, STAGE_F::MOVIE);
}

// The loading screen's own lines through one showing: waiting, closing, at rest.
TEST_F(SceneTest, TheLoadingScreenWaitsClosesAndRests) {
  showMovie(10, {});
  take();
  frames(2);
  movie->finish();
  frames(12);
  Trace expected{"current:1",
                 "current:1",
                 "!!! AnimeCompelete !!!",
                 "f:0 add fSoundPlay()",
                 "f:5 add fSoundPlay()",
                 "f:7 add fSePlay()",
                 "[SecneLoading_ok]",
                 "loadingNext"};
  for (int frame = 3; frame <= 10; ++frame) expected.push_back("current:" + std::to_string(frame));
  expected.insert(expected.end(), {"current:11", "loadingStop", "totals:12"});
  EXPECT_EQ(take(), expected);
  EXPECT_EQ(document->myLoading->loading->currentFrame(), 11);
  EXPECT_FALSE(document->myLoading->loading->isPlaying());
  // After the frame-8 actions: child 1 shown, child 2 hidden.
  EXPECT_TRUE(document->myLoading->loading->getChildAt(1)->visible);
  EXPECT_FALSE(document->myLoading->loading->getChildAt(2)->visible);
}

// The display tree the constructor builds, and where the movie goes once loaded.
TEST_F(SceneTest, TheDisplayTreeBeforeAndAfterTheMovieLoads) {
  showMovie(10, {});
  auto root = std::dynamic_pointer_cast<openfl::display::DisplayObjectContainer>(stage->getChildAt(0));
  EXPECT_EQ(root->getChildAt(0), document);
  ASSERT_EQ(document->numChildren(), 1);
  EXPECT_EQ(document->getChildAt(0), document->myStage);
  const auto& scene = *document->myStage;
  ASSERT_EQ(scene.numChildren(), 3);
  auto placeholder = std::dynamic_pointer_cast<MovieClip>(scene.getChildAt(0));
  ASSERT_TRUE(placeholder);
  EXPECT_EQ(placeholder, document->clip);
  EXPECT_EQ(placeholder->numChildren(), 0);
  EXPECT_EQ(scene.getChildAt(1), document->myLoading);
  EXPECT_EQ(scene.getChildAt(2), document->StageButton);
  EXPECT_EQ(document->myFin->parent(), nullptr);
  // The finish picture (4 x 3 here) sits on the design area's bottom-right corner.
  EXPECT_EQ(document->myFin->x(), 800 - document->myFin->width());
  EXPECT_EQ(document->myFin->y(), 600 - document->myFin->height());
  EXPECT_EQ(document->myFin->width(), 4);
  EXPECT_EQ(document->myFin->height(), 3);
  // The button: the picture from frame 5 of its own loading clip at 300, 200 in the
  // up state, no over or down state, an opaque design-size hit area.
  const auto& button = *document->StageButton;
  auto up = std::dynamic_pointer_cast<openfl::display::Sprite>(button.upState);
  ASSERT_TRUE(up);
  ASSERT_EQ(up->numChildren(), 1);
  EXPECT_EQ(up->getChildAt(0)->x(), 300);
  EXPECT_EQ(up->getChildAt(0)->y(), 200);
  EXPECT_EQ(button.overState, nullptr);
  EXPECT_EQ(button.downState, nullptr);
  auto hit = std::dynamic_pointer_cast<openfl::display::Bitmap>(button.hitTestState);
  ASSERT_TRUE(hit && hit->bitmapData);
  EXPECT_EQ(hit->bitmapData->width(), 800);
  EXPECT_EQ(hit->bitmapData->height(), 600);
  EXPECT_EQ(hit->bitmapData->getPixel32(799, 599), 0xFF000000u);
  // The screen's own loading clip keeps its children: the button's came from another.
  EXPECT_EQ(document->myLoading->loading->numChildren(), 3);
  EXPECT_EQ(app->window->width(), 800);
  EXPECT_EQ(app->window->height(), 600);

  movie->finish();
  ASSERT_EQ(scene.numChildren(), 4);
  EXPECT_EQ(scene.getChildAt(0), placeholder);
  EXPECT_EQ(scene.getChildAt(1), document->clip);
  EXPECT_NE(document->clip, placeholder);
  EXPECT_EQ(scene.getChildAt(2), document->myLoading);
  EXPECT_EQ(scene.getChildAt(3), document->StageButton);
  EXPECT_EQ(document->clip->getChildAt(document->clip->numChildren() - 1), document->myFin);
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
