// Frames drawn only when something changed: the stage over the headless platform
// with the software renderer, time moved by the test's clock. The platform counts
// the frames presented; the stage counts the frames it drew.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "openfl/Lib.h"
#include "openfl/_internal/renderer/Renderer.h"
#include "openfl/_internal/renderer/null/NullRenderer.h"
#include "openfl/_internal/renderer/software/SoftwareRenderer.h"
#include "openfl/display/Application.h"
#include "openfl/display/Bitmap.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/DefaultPreloader.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/Preloader.h"
#include "openfl/display/Shape.h"
#include "openfl/display/SimpleButton.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"
#include "openfl/events/Event.h"
#include "openfl/filters/BlurFilter.h"
#include "openfl/text/TextField.h"
#include "support/HeadlessApp.h"
#include "support/ScopedVariable.h"

namespace vesk::test {
namespace {

using lime::_internal::backend::PlatformEvent;
using openfl::_internal::renderer::software::SoftwareRenderer;
using openfl::display::Bitmap;
using openfl::display::BitmapData;
using openfl::display::FrameLabel;
using openfl::display::MovieClip;
using openfl::display::Shape;
using openfl::display::Sprite;
using openfl::display::Stage;
using openfl::events::Event;

// Builds a filled rectangle in the shape's own coordinates, so setting the shape's x moves the
// whole rectangle.
std::shared_ptr<Shape> box(std::uint32_t colour, double x, double y, double w, double h) {
  auto shape = std::make_shared<Shape>();
  shape->graphics().beginFill(colour);
  shape->graphics().drawRect(x, y, w, h);
  shape->graphics().endFill();
  return shape;
}

// A timeline at 30 frames a second that shows a box 10 units further right on each
// frame; frame 4 is labelled "stop".
class SlidingTimeline final : public openfl::display::Timeline {
 public:
  explicit SlidingTimeline(int frames) : frames_(frames) {}
  double frameRate() const override { return 30; }
  int totalFrames() const override { return frames_; }
  const std::vector<FrameLabel>& labels() const override { return labels_; }
  // attach adds the box and places it for frame 1 at once, so the first drawn frame already shows
  // it at x 10.
  void attach(MovieClip& clip) override {
    clip.addChild(box_);
    enterFrame(1);
  }
  // Frame n puts the box's left edge at 10 n: frame 4 at 40 and frame 5 at 50. The pixel checks
  // rely on these positions.
  void enterFrame(int frame) override { box_->setX(10.0 * frame); }

 private:
  int frames_;
  // Frame 4 carries the "stop" label that the first test reacts to.
  std::vector<FrameLabel> labels_{{"stop", 4}};
  std::shared_ptr<Shape> box_ = box(0x336699, 0, 0, 20, 20);
};

class StageRedraw : public HeadlessApp {
 protected:
  // Opens a window with the given attributes and keeps its stage, the platform's record of it and
  // its software renderer. The pixel checks need that renderer, hence the assertion.
  void open(runtime::Dynamic attributes = runtime::Dynamic::object()) {
    window = std::dynamic_pointer_cast<openfl::display::Window>(app.createWindow(attributes));
    stage = window->stage;
    record = platform->lastWindow();
    picture = dynamic_cast<SoftwareRenderer*>(&window->renderer());
    ASSERT_NE(picture, nullptr);
  }
  // Moves the clock just past the next frame's deadline and runs the loop once: one
  // frame (the first one at once).
  void frame() {
    clock->advance(app.timeUntilNextFrame() + 0.01);
    app.step();
  }
  void frames(int count) {
    for (int k = 0; k < count; ++k) frame();
  }
  // Every platform event is addressed to this window by id before it is queued. It is handled on
  // the next step.
  void send(PlatformEvent event) {
    event.windowId = window->id();
    platform->push(event);
  }
  void resize(int width, int height) {
    PlatformEvent event;
    event.type = PlatformEvent::Type::WindowResize;
    event.width = width;
    event.height = height;
    // The platform's window record is updated as well, so the size it reports matches the event.
    record->width = width;
    record->height = height;
    send(event);
  }
  // The alpha byte is masked off, so the checks compare colours only.
  std::uint32_t rgb(int x, int y) const { return picture->pixel(x, y) & 0xFFFFFF; }
  // With VESK_TEST_PICTURES set, the last frame is also written there for a person to look at.
  void keepPicture(const std::string& name) const {
    // Writes nothing unless the variable is set, and creates the folder first.
    if (const char* folder = std::getenv("VESK_TEST_PICTURES")) {
      std::filesystem::create_directories(folder);
      cairo_surface_write_to_png(picture->surface(), (std::filesystem::path(folder) / (name + ".png")).c_str());
    }
  }

  openfl::display::Application app;
  std::shared_ptr<openfl::display::Window> window;
  std::shared_ptr<openfl::display::Stage> stage;
  std::shared_ptr<lime::_internal::backend::headless::HeadlessPlatform::WindowRecord> record;
  SoftwareRenderer* picture = nullptr;
};

TEST_F(StageRedraw, AMovieStandingOnItsStopFrameDrawsOnceMoreThenNothing) {
  open();
  auto clip = std::make_shared<MovieClip>(std::make_unique<SlidingTimeline>(10));
  // As the player does: the clip stops when it stands on the "stop" label.
  clip->addEventListener(Event::ENTER_FRAME, [&](Event&) {
    if (clip->currentFrameLabel() == "stop") clip->stop();
  });
  openfl::Lib::current->addChild(clip);

  frame();  // the first frame shows frame 1
  EXPECT_EQ(stage->framesDrawn(), 1u);
  frames(3);  // to 2, 3 and 4 ("stop"): each drawn
  EXPECT_EQ(stage->framesDrawn(), 4u);
  EXPECT_EQ(clip->currentFrame(), 4);
  EXPECT_EQ(rgb(45, 5), 0x336699u) << "the box stands at 40 on frame 4";
  // x 35 lies left of the box, on the white background.
  EXPECT_EQ(rgb(35, 5), 0xFFFFFFu);
  frames(30);
  EXPECT_EQ(clip->currentFrame(), 4);
  // 1 + 3 + 30 = 34 frames ran, but only 4 were drawn and 4 presented: a stopped clip changes
  // nothing.
  EXPECT_EQ(stage->frames(), 34u) << "the frames still run: enterFrame keeps coming";
  EXPECT_EQ(stage->framesDrawn(), 4u);
  EXPECT_EQ(record->frames, 4) << "nothing presented while it stands still";

  clip->nextFrame();  // a click's step: one frame drawn
  frames(3);
  EXPECT_EQ(stage->framesDrawn(), 5u);
  // The box now starts at 50, so x 55 is covered.
  EXPECT_EQ(rgb(55, 5), 0x336699u);
}

TEST_F(StageRedraw, EachChangeDrawsExactlyOneFrameAndSettingAnEqualValueNone) {
  open();
  auto shape = box(0x336699, 0, 0, 20, 20);
  auto other = box(0x993366, 100, 0, 20, 20);
  auto pixels = std::make_shared<BitmapData>(4, 4, true, 0xFF00FF00);
  auto bitmap = std::make_shared<Bitmap>(pixels);
  auto field = std::make_shared<openfl::text::TextField>();
  auto clip = std::make_shared<MovieClip>(std::make_unique<SlidingTimeline>(10));
  // Stopped, so the timeline does not change anything by itself from step to step.
  clip->stop();
  for (auto each : std::vector<std::shared_ptr<openfl::display::DisplayObject>>{shape, other, bitmap, field, clip}) {
    openfl::Lib::current->addChild(each);
  }
  frame();
  ASSERT_EQ(stage->framesDrawn(), 1u);
  frames(Stage::kSettleFrames);  // the window has just shown: drawn again, to be sure
  ASSERT_EQ(stage->framesDrawn(), 1u + Stage::kSettleFrames);

  struct Case {
    const char* name;
    std::function<void()> change;
    int drawn;  // frames drawn by the change, the window's own events drawing again a few times
  };
  // Marks window events, which draw one frame at once and then kSettleFrames more.
  constexpr int kWindowEvent = -1;
  const std::vector<Case> cases = {
      {"x", [&] { shape->setX(5); }, 1},
      {"the same x", [&] { shape->setX(5); }, 0},
      {"scale", [&] { shape->setScaleX(2); }, 1},
      {"rotation", [&] { shape->setRotation(30); }, 1},
      {"the same rotation", [&] { shape->setRotation(30); }, 0},
      {"alpha", [&] { shape->setAlpha(0.5); }, 1},
      {"colour transform",
       [&] {
         shape->setColorTransform({1, 0, 0, 1, 0, 0, 0, 0});
       },
       1},
      {"hidden", [&] { other->visible = false; }, 1},
      {"hidden again", [&] { other->visible = false; }, 0},
      {"blend mode", [&] { other->blendMode = openfl::display::BlendMode::MULTIPLY; }, 1},
      {"filters", [&] { other->filters = {std::make_shared<openfl::filters::BlurFilter>()}; }, 1},
      {"mask", [&] { shape->mask = other; }, 1},
      {"the same mask", [&] { shape->mask = other; }, 0},
      {"scale9Grid", [&] { clip->scale9Grid = openfl::geom::Rectangle(1, 1, 5, 5); }, 1},
      {"cacheAsBitmap", [&] { clip->cacheAsBitmap = true; }, 1},
      {"drawing", [&] { other->graphics().lineTo(5, 5); }, 1},
      {"drawing cleared", [&] { other->graphics().clear(); }, 1},
      {"pixels", [&] { pixels->setPixel32(1, 1, 0xFFFF0000); }, 1},
      {"smoothing", [&] { bitmap->smoothing = true; }, 1},
      {"picture", [&] { bitmap->bitmapData = std::make_shared<BitmapData>(2, 2); }, 1},
      {"text", [&] { field->setText("Hello"); }, 1},
      {"text border", [&] { field->border = true; }, 1},
      {"child added", [&] { openfl::Lib::current->addChild(box(0, 0, 0, 1, 1)); }, 1},
      {"child moved", [&] { openfl::Lib::current->setChildIndex(shape, 2); }, 1},
      {"child removed", [&] { openfl::Lib::current->removeChild(other); }, 1},
      {"child added back", [&] { openfl::Lib::current->addChild(other); }, 1},
      {"timeline step", [&] { clip->nextFrame(); }, 1},
      {"goto the frame it stands on", [&] { clip->gotoAndStop(clip->currentFrame()); }, 0},
      {"stage colour", [&] { stage->setColor(0x000000); }, 1},
      {"resize", [&] { resize(640, 480); }, kWindowEvent},
      {"expose", [&] { send(windowEvent(PlatformEvent::Type::WindowExpose, 0)); }, kWindowEvent},
      {"nothing", [] {}, 0},
  };
  // Each case applies one change, runs one frame, then idles. It counts both the frames the stage
  // drew and the frames the platform presented.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::uint64_t before = stage->framesDrawn();
    int presented = record->frames;
    c.change();
    frame();
    // For a window event, first is 1 and all is 1 + kSettleFrames. For any other change, both are
    // c.drawn: 1 and 1 for a real change, 0 and 0 for an equal value.
    const int first = c.drawn == kWindowEvent ? 1 : c.drawn;
    const int all = c.drawn == kWindowEvent ? 1 + Stage::kSettleFrames : c.drawn;
    EXPECT_EQ(stage->framesDrawn() - before, std::uint64_t(first));
    EXPECT_EQ(record->frames - presented, first);
    // kSettleFrames + 2 idle frames must add nothing beyond all, which catches a change that keeps
    // drawing.
    frames(Stage::kSettleFrames + 2);
    EXPECT_EQ(stage->framesDrawn() - before, std::uint64_t(all)) << "drawn again with nothing new";
  }
  // The resize case ran earlier in the list, so the picture keeps its new 640 width. Point (600,
  // 400) lies inside it and shows the black stage colour.
  EXPECT_EQ(picture->width(), 640) << "the resize reached the picture";
  EXPECT_EQ(rgb(600, 400), 0x000000u) << "the new colour reached the picture";
}

// Draws nothing; asks for another frame after each of its first three.
class SettlingRenderer final : public openfl::_internal::renderer::Renderer {
 public:
  void beginFrame(int, int, std::uint32_t) override {}
  void drawDisplayList(const openfl::display::DisplayObject&, const openfl::geom::Matrix&) override {}
  void endFrame() override { ++drawn_; }
  // drawn_ counts endFrame calls. The request holds while fewer than 3 have ended, so frames 2 and
  // 3 come by request and none after them.
  bool wantsAnotherFrame() const override { return drawn_ < 3; }

 private:
  int drawn_ = 0;
};

// A renderer that asks for another frame (its picture was made for motion) gets it
// though nothing changed, and no more once it stops asking.
TEST_F(StageRedraw, AFrameTheRendererAsksForIsDrawnThoughNothingChanged) {
  // The fake stands in for the on-demand "null" renderer while the test runs, so the
  // kit's table keeps its names.
  using openfl::_internal::renderer::Renderer;
  // Each call registers the "null" entry again with a new factory.
  auto use = [](std::function<std::unique_ptr<Renderer>()> make) {
    Renderer::backends().add({"null", 100, true, [make](lime::ui::Window&) { return make(); }});
  };
  use([] { return std::make_unique<SettlingRenderer>(); });
  // Restore runs on scope exit, even when an assertion returns early, and puts NullRenderer back
  // under "null" for the tests that follow.
  struct Restore {
    std::function<void()> undo;
    ~Restore() { undo(); }
  } restore{[&] { use([] { return std::make_unique<openfl::_internal::renderer::null::NullRenderer>(); }); }};
  // Selects the "null" backend through the environment while renderer is alive.
  ScopedVariable renderer("VESK_RENDERER", "null");
  window = std::dynamic_pointer_cast<openfl::display::Window>(app.createWindow(runtime::Dynamic::object()));
  stage = window->stage;
  ASSERT_NE(dynamic_cast<SettlingRenderer*>(&window->renderer()), nullptr);
  frame();
  EXPECT_EQ(stage->framesDrawn(), 1u);
  frame();
  frame();
  EXPECT_EQ(stage->framesDrawn(), 3u) << "each asked-for frame drawn";
  frames(5);
  EXPECT_EQ(stage->framesDrawn(), 3u) << "nothing drawn once the renderer stops asking";
  // A real change after the renderer stops asking draws exactly one more frame.
  openfl::Lib::current->addChild(box(0x336699, 0, 0, 20, 20));
  frames(3);
  EXPECT_EQ(stage->framesDrawn(), 4u);
}

TEST_F(StageRedraw, AButtonDrawsWhenItsShownStateChanges) {
  open();
  auto up = box(0x0000FF, 0, 0, 50, 50);
  auto over = box(0xFF0000, 0, 0, 50, 50);
  // Up is blue and over is red, with no down state and a black hit area.
  auto button = std::make_shared<openfl::display::SimpleButton>(up, over, nullptr, box(0, 0, 0, 50, 50));
  openfl::Lib::current->addChild(button);
  // Lets the first frame and its settle frames pass, so counting starts from a quiet stage.
  frames(1 + Stage::kSettleFrames);
  std::uint64_t before = stage->framesDrawn();
  PlatformEvent move;
  move.type = PlatformEvent::Type::MouseMove;
  move.x = 10;
  move.y = 10;
  send(move);
  frame();
  EXPECT_EQ(stage->framesDrawn(), before + 1);
  EXPECT_EQ(rgb(10, 10), 0xFF0000u);
  move.x = 20;  // still over: the same state
  send(move);
  frame();
  EXPECT_EQ(stage->framesDrawn(), before + 1);
}

TEST_F(StageRedraw, AHighDpiDrawableIsDrawnAtItsPixelsWhenTheWindowAllowsIt) {
  // The platform reports a pixel density of 2, but only a window opened with allowHighDPI uses it.
  platform->highDpiScale = 2;
  for (bool allow : {true, false}) {
    SCOPED_TRACE(allow ? "allowHighDPI" : "no allowHighDPI");
    runtime::Dynamic attributes = runtime::Dynamic::object();
    attributes.set("allowHighDPI", allow);
    open(attributes);
    auto shape = box(0x336699, 10, 10, 20, 20);
    stage->addChild(shape);
    frame();
    const int scale = allow ? 2 : 1;
    EXPECT_EQ(stage->stageWidth(), 800) << "the stage keeps the window's units";
    EXPECT_DOUBLE_EQ(window->scale(), scale);
    // The picture holds device pixels. At scale 2 it is 1600 by 1200, while the stage stays 800
    // wide.
    ASSERT_EQ(picture->width(), 800 * scale);
    ASSERT_EQ(picture->height(), 600 * scale);
    // The shape spans 10 to 30 in stage units. After scaling, pixel 29 times the scale is inside
    // it and 31 times the scale is outside.
    EXPECT_EQ(rgb(29 * scale, 29 * scale), 0x336699u);
    EXPECT_EQ(rgb(31 * scale, 31 * scale), 0xFFFFFFu);
    stage->removeChild(shape);
    // Each pass closes its window and clears exits, so the next open starts fresh.
    window->close();
    exits.clear();
  }
}

TEST_F(StageRedraw, ThePreloaderBarShowsOnTheBackgroundAndEachReportDrawsItOnce) {
  open();
  stage->setColor(0x202020);
  openfl::display::Preloader preloader;
  frames(1 + Stage::kSettleFrames);
  const auto& bar = *preloader.display();
  const int left = int(bar.x()), top = int(bar.y());
  // (300, 295) is the centre position for a 200 by 10 bar in an 800 by 600 window: (800 - 200) / 2
  // and (600 - 10) / 2.
  ASSERT_EQ(left, 300);
  ASSERT_EQ(top, 295);
  const int middle = top + 5;
  const std::uint32_t barColour = openfl::display::DefaultPreloader::kBarColor;
  EXPECT_EQ(rgb(10, 10), 0x202020u) << "the window's background all around";
  EXPECT_EQ(rgb(left, middle), barColour) << "the frame";
  EXPECT_EQ(rgb(left + 199, middle), barColour) << "the frame";
  EXPECT_EQ(rgb(left + 100, top), barColour) << "the frame";
  EXPECT_EQ(rgb(left + 100, middle), 0x202020u) << "nothing loaded yet";

  // The fill's right end after each report: a quarter, a half, all of it.
  for (auto [loaded, total] : std::vector<std::pair<int, int>>{{25, 100}, {50, 100}, {100, 100}}) {
    SCOPED_TRACE(std::to_string(loaded) + "/" + std::to_string(total));
    std::uint64_t before = stage->framesDrawn();
    // Each report must draw exactly one frame within three steps.
    preloader.update(loaded, total);
    frames(3);
    EXPECT_EQ(stage->framesDrawn(), before + 1);
    keepPicture("preloader-" + std::to_string(loaded));
    // The fill ends at left + 200 * loaded / total, which is 350, 400 and 500 for a quarter, a
    // half and all. Pixels two either side check the edge, and the check beyond the end is skipped
    // when full.
    const int end = left + 200 * loaded / total;
    EXPECT_EQ(rgb(end - 2, middle), barColour);
    if (loaded < total) EXPECT_EQ(rgb(end + 2, middle), 0x202020u);
  }

  resize(400, 300);  // the bar stays centred
  frame();
  // (400 - 200) / 2 = 100 and (300 - 10) / 2 = 145: the bar is centred again after the resize.
  EXPECT_DOUBLE_EQ(bar.x(), 100);
  EXPECT_DOUBLE_EQ(bar.y(), 145);
  EXPECT_EQ(rgb(200, 150), barColour);

  preloader.start();  // taken down: the next frame shows the background alone
  frame();
  EXPECT_EQ(rgb(200, 150), 0x202020u);
}

}  // namespace
}  // namespace vesk::test
