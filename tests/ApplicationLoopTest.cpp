// The application's loop without a display: frame timing, posted work, events and
// the exit road.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <thread>

#include "lime/app/Application.h"
#include "lime/app/FrameScheduler.h"
#include "lime/ui/Window.h"
#include "openfl/_internal/renderer/software/SoftwareRenderer.h"
#include "openfl/display/Application.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"
#include "runtime/Error.h"
#include "support/HeadlessApp.h"

namespace vesk::test {
namespace {

using lime::_internal::backend::PlatformEvent;
using lime::app::FrameScheduler;

// Builds the attribute object that createWindow takes, with a title and the frame rate under test.
runtime::Dynamic attributesWithRate(double framesPerSecond) {
  runtime::Dynamic attributes = runtime::Dynamic::object();
  attributes.set("title", "Test");
  attributes.set("frameRate", framesPerSecond);
  return attributes;
}

// --- the schedule on its own ---

TEST(FrameSchedulerTest, ThirtyFramesPerSecondOverTenSimulatedSecondsMillisecondByMillisecond) {
  // Starts the schedule at time 0 at 30 frames a second. due says whether a deadline has been
  // reached, and frameDone moves on to the next one.
  FrameScheduler frames;
  frames.start(0, 30);
  std::vector<double> drawnAt;
  for (int now = 0; now <= 10000; ++now) {
    if (frames.due(now)) {
      drawnAt.push_back(now);
      frames.frameDone(now);
    }
  }
  // Frames at 0, 33.3, 66.7, ..., 10000: 301, each on the first millisecond at or
  // after its deadline.
  ASSERT_EQ(drawnAt.size(), 301u);
  for (std::size_t k = 0; k < drawnAt.size(); ++k) {
    // The small tolerance keeps floating error from pushing ceil up a whole millisecond. For k=3,
    // 3*1000/30 should give 100, not 101.
    EXPECT_EQ(drawnAt[k], std::ceil(double(k) * 1000.0 / 30.0 - 1e-9)) << "frame " << k;
  }
}

TEST(FrameSchedulerTest, LateWakeUpsDoNotDriftWithOddPeriods) {
  // The rates include ones whose periods are not whole milliseconds, such as 59.94 and 144, where
  // a deadline computed as the last one plus the period would drift.
  for (double rate : {7.0, 24.0, 30.0, 59.94, 144.0}) {
    FrameScheduler frames;
    const double origin = 1234.5;
    frames.start(origin, rate);
    const double period = 1000.0 / rate;
    // A fixed seed keeps the lateness the same on every run.
    std::mt19937 random(42);
    std::uniform_real_distribution<double> lateness(0, period * 0.9);
    double now = origin;
    const int count = 5000;
    for (int k = 0; k < count; ++k) {
      ASSERT_TRUE(frames.due(now));
      // Drawn late by up to 0.9 periods; the next deadline stays on the grid.
      EXPECT_GE(now, origin + k * period - 1e-6);
      // Lateness stays under one period, so each wake-up falls before the next deadline and
      // exactly one frame is due.
      EXPECT_LT(now, origin + k * period + period);
      frames.frameDone(now);
      double wait = frames.timeUntilNext(now);
      // The next deadline comes from the grid, origin + (k+1)*period, and not from the late time
      // at which the frame was drawn.
      EXPECT_NEAR(now + wait, origin + (k + 1) * period, 1e-6) << "rate " << rate << " frame " << k;
      // Sleeps exactly as asked, then adds a random lateness.
      now += wait + lateness(random);
    }
    // After 5000 late frames the deadline is still on the grid, within a microsecond.
    EXPECT_NEAR(frames.deadline(), origin + count * period, 1e-6) << "rate " << rate;
  }
}

TEST(FrameSchedulerTest, FarBehindResynchronisesInsteadOfBursting) {
  FrameScheduler frames;
  frames.start(0, 30);
  frames.frameDone(0);
  const double period = 1000.0 / 30.0;
  // 10.5 periods is 350 ms. The deadline left by frameDone(0) is 33.3 ms, so ten grid points have
  // passed.
  double now = 10.5 * period;  // ten deadlines missed
  ASSERT_TRUE(frames.due(now));
  frames.frameDone(now);
  EXPECT_FALSE(frames.due(now)) << "a missed deadline must not give a second frame at once";
  // The new deadline is the first grid point after now: 11 periods, 366.7 ms, which is half a
  // period away.
  EXPECT_NEAR(frames.deadline(), 11 * period, 1e-9);
  EXPECT_NEAR(frames.timeUntilNext(now), 0.5 * period, 1e-9);
}

TEST(FrameSchedulerTest, ZeroRateMeansNoFramesAndRateChangeCountsFromNow) {
  FrameScheduler frames;
  // At rate 0 no frame is ever due, and timeUntilNext comes back negative.
  frames.start(0, 0);
  EXPECT_FALSE(frames.due(1e9));
  EXPECT_LT(frames.timeUntilNext(0), 0);
  frames.start(0, 30);
  frames.frameDone(0);
  // At time 20 the rate changes to 10 frames a second, so the next deadline is 20 + 100 = 120.
  frames.changeRate(20, 10);
  EXPECT_FALSE(frames.due(119));
  EXPECT_TRUE(frames.due(120));
}

// --- the application over the headless backend ---

using ApplicationLoop = HeadlessApp;

TEST_F(ApplicationLoop, ExecDrawsAtTheWindowRateSleepsUntilEachDeadlineAndExitsZeroOnClose) {
  lime::app::Application app;
  auto window = app.createWindow(attributesWithRate(30));
  // The first window created becomes app.window.
  ASSERT_EQ(app.window, window);
  // The headless platform's record of the window counts the frames it presents and tracks whether
  // it is open.
  auto record = platform->lastWindow();

  std::vector<double> updates;
  // Writes down the fake clock time of every update, to check the spacing of the frames.
  app.onUpdate.add([&](int) { updates.push_back(clock->now()); });
  int exitEvents = 0;
  app.onExit.add([&](lime::app::ExitRequest& request) {
    ++exitEvents;
    EXPECT_EQ(request.code, 0);
  });
  // Each wait: the loop must ask to sleep exactly until the next deadline; the
  // test lets that time pass. After 90 frames a close request comes in.
  platform->onWait = [&](double timeout) {
    // The timeout asked for must match the application's own idea of the next frame, with a
    // positive value.
    EXPECT_NEAR(timeout, app.timeUntilNextFrame(), 1e-9);
    EXPECT_GT(timeout, 0) << "the loop would spin";
    // When the 90th frame's wait comes, the clock is not moved. The pushed close then ends the
    // loop before any further frame.
    if (updates.size() == 90) {
      platform->push(windowEvent(PlatformEvent::Type::WindowClose, window->id()));
      return true;
    }
    clock->advance(timeout);
    return true;
  };

  // exits holds the codes that the fixture saw the process asked to exit with.
  EXPECT_EQ(app.exec(), 0);
  EXPECT_EQ(exits, std::vector<int>{0});
  EXPECT_EQ(exitEvents, 1);
  ASSERT_EQ(updates.size(), 90u);
  // Each update falls on its grid time, k*33.33 ms, because each sleep ended exactly at the
  // deadline.
  for (std::size_t k = 0; k < updates.size(); ++k) EXPECT_NEAR(updates[k], double(k) * 1000.0 / 30.0, 1e-6);
  EXPECT_EQ(record->frames, 90);
  EXPECT_EQ(platform->waits().size(), 90u) << "one sleep per frame";
  // Closing the only window closes its platform window and clears app.window.
  EXPECT_FALSE(record->open);
  EXPECT_EQ(app.window, nullptr);
}

TEST_F(ApplicationLoop, CancelledExitLetsTheLoopEndByItself) {
  lime::app::Application app;
  auto window = app.createWindow(attributesWithRate(30));
  // Every exit request is cancelled, so closing the window cannot end the process through onExit.
  app.onExit.add([](lime::app::ExitRequest& request) { request.cancel(); });
  // Every wait pushes a close for the same window.
  platform->onWait = [&](double) {
    platform->push(windowEvent(PlatformEvent::Type::WindowClose, window->id()));
    return true;
  };
  EXPECT_EQ(app.exec(), 0);
  EXPECT_TRUE(exits.empty()) << "a cancelled exit must not end the process";
  // exec still returns 0 once the window is gone, and nothing is left in windows().
  EXPECT_TRUE(app.windows().empty());
}

TEST_F(ApplicationLoop, WorkPostedFromAnotherThreadRunsOnTheLoopThread) {
  // The plain headless waker really sleeps; only the post can wake it.
  lime::app::Application app;
  // The window gives the loop something to run, so exec does not return at once.
  auto window = app.createWindow(attributesWithRate(30));
  std::thread::id ranOn;
  std::thread worker([&] {
    // post is called on the worker thread. The work itself must run inside exec, on the thread
    // that called it.
    loop.post([&] {
      ranOn = std::this_thread::get_id();
      // Closing the last window from the posted work is what ends exec.
      window->close();
    });
  });
  // The clock never moves, so after the first frame only the posted work can
  // end the sleep.
  EXPECT_EQ(app.exec(), 0);
  // The join comes after exec returns, so the worker has finished before ranOn is compared.
  worker.join();
  EXPECT_EQ(ranOn, std::this_thread::get_id());
  EXPECT_EQ(exits, std::vector<int>{0});
}

TEST_F(ApplicationLoop, AnExitListenerSeesTheCodeAndStopsTheLoopThroughSystemExit) {
  lime::app::Application app;
  app.createWindow(attributesWithRate(30));
  // The exit comes from the first update, so exec returns 3 and the fixture records that code.
  app.onUpdate.add([&](int) { lime::system::System::exit(3); });
  EXPECT_EQ(app.exec(), 3);
  EXPECT_EQ(exits, std::vector<int>{3});
}

TEST_F(ApplicationLoop, DeliversInputAndWindowEventsToTheirWindow) {
  lime::app::Application app;
  auto first = app.createWindow(attributesWithRate(30));
  // Two windows, so the test can check that an event for one never reaches the other.
  auto second = app.createWindow(attributesWithRate(30));

  std::vector<std::string> seen;
  first->onMouseDown.add([&](double x, double y, int button) {
    seen.push_back("down " + std::to_string(int(x)) + "," + std::to_string(int(y)) + " b" + std::to_string(button));
  });
  first->onKeyDown.add([&](int key, int) { seen.push_back("key " + std::to_string(key)); });
  first->onTextInput.add([&](const std::string& text) { seen.push_back("text " + text); });
  first->onResize.add([&](int w, int h) { seen.push_back("resize " + std::to_string(w) + "x" + std::to_string(h)); });
  first->onFocusIn.add([&] { seen.push_back("focus"); });
  second->onMouseDown.add([&](double, double, int) { seen.push_back("second down"); });

  PlatformEvent down = windowEvent(PlatformEvent::Type::MouseDown, first->id());
  down.x = 10;
  down.y = 20;
  down.button = 2;
  platform->push(down);
  PlatformEvent key = windowEvent(PlatformEvent::Type::KeyDown, first->id());
  key.keyCode = 32;
  platform->push(key);
  PlatformEvent text = windowEvent(PlatformEvent::Type::TextInput, first->id());
  // A non-ASCII character, checked to come back unchanged as a string.
  text.text = "é";
  platform->push(text);
  PlatformEvent resize = windowEvent(PlatformEvent::Type::WindowResize, first->id());
  resize.width = 640;
  resize.height = 480;
  platform->push(resize);
  platform->push(windowEvent(PlatformEvent::Type::WindowFocusIn, first->id()));
  platform->push(windowEvent(PlatformEvent::Type::MouseDown, 999));  // no such window: dropped
  // One step delivers every queued event in the order it was pushed.
  app.step();

  // "second down" is absent, so the second window got none of these events, and the event for
  // window 999 went nowhere.
  EXPECT_EQ(seen, (std::vector<std::string>{"down 10,20 b2", "key 32", "text é", "resize 640x480", "focus"}));
  // The resize event also updates the window's own size.
  EXPECT_EQ(first->width(), 640);
  EXPECT_EQ(first->height(), 480);

  // Closing one of two windows does not end anything; a platform quit closes the rest.
  first->close();
  EXPECT_TRUE(exits.empty());
  // Closing the first window hands app.window to the one that remains.
  EXPECT_EQ(app.window, second);
  platform->push(windowEvent(PlatformEvent::Type::Quit, 0));
  app.step();
  // Quit closes the remaining window and exits with 0.
  EXPECT_EQ(exits, std::vector<int>{0});
  EXPECT_TRUE(app.windows().empty());
}

TEST_F(ApplicationLoop, FrameDeltasCarryTheirFractionSoASecondOfFramesAddsUpToASecond) {
  lime::app::Application app;
  auto window = app.createWindow(attributesWithRate(30));
  std::vector<int> deltas;
  // The deltas are whole milliseconds, while the period is 33.33 ms.
  app.onUpdate.add([&](int delta) { deltas.push_back(delta); });
  app.step();  // the first frame, at 0
  for (int k = 1; k <= 30; ++k) {
    // Each step lands exactly on the next deadline.
    clock->set(double(k) * 1000.0 / 30.0);
    app.step();
  }
  ASSERT_EQ(deltas.size(), 31u);
  int sum = 0;
  for (std::size_t k = 1; k < deltas.size(); ++k) {
    // The dropped fraction is carried into later deltas, so they come out as 33 or 34 and not as
    // 33 every time.
    EXPECT_TRUE(deltas[k] == 33 || deltas[k] == 34) << "frame " << k << ": " << deltas[k];
    sum += deltas[k];
  }
  // Thirty frames at 33 ms would add up to 990. Carrying the fraction brings the total to 1000,
  // give or take 1.
  EXPECT_NEAR(sum, 1000, 1);
}

TEST_F(ApplicationLoop, WindowSettersReachThePlatformAndResizeSetsBothSizesAtOnce) {
  lime::app::Application app;
  auto window = app.createWindow(attributesWithRate(30));
  auto record = platform->lastWindow();
  // resize sets width and height in one call, and both show at once on the window and on the
  // platform record.
  window->resize(1024, 700);
  EXPECT_EQ(window->width(), 1024);
  EXPECT_EQ(window->height(), 700);
  EXPECT_EQ(record->width, 1024);
  EXPECT_EQ(record->height, 700);
  // Each setter is checked on the window and also on the platform record it has to reach.
  window->setCursor(lime::ui::MouseCursor::POINTER);
  EXPECT_EQ(window->cursor(), lime::ui::MouseCursor::POINTER);
  EXPECT_EQ(record->cursor, lime::ui::MouseCursor::POINTER);
  window->setFullscreen(true);
  EXPECT_TRUE(window->fullscreen());
  EXPECT_TRUE(record->fullscreen);
  window->setTitle("Other");
  EXPECT_EQ(record->title, "Other");
}

TEST_F(ApplicationLoop, FrameRateChangeTakesEffectOnePeriodAfterIt) {
  lime::app::Application app;
  auto window = app.createWindow(attributesWithRate(30));
  auto record = platform->lastWindow();
  app.step();  // frame at 0
  clock->set(10);
  // At time 10 the rate drops to 10 frames a second. The old deadline of 33.3 ms no longer
  // applies, and the next one is 10 + 100 = 110.
  window->setFrameRate(10);
  EXPECT_NEAR(app.timeUntilNextFrame(), 100, 1e-9);
  clock->set(109);
  app.step();
  // 109 is before the new deadline, so there is still only the first frame.
  EXPECT_EQ(record->frames, 1);
  clock->set(110);
  app.step();
  EXPECT_EQ(record->frames, 2);
}

// Every pixel of the software renderer's last frame, as 0xAARRGGBB, against one colour.
::testing::AssertionResult pictureIs(const openfl::_internal::renderer::software::SoftwareRenderer& picture,
                                     std::uint32_t argb) {
  // Scans row by row and stops at the first pixel that differs, giving its coordinates and value
  // in hex. A picture with no pixels passes.
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      if (picture.pixel(x, y) != argb) {
        return ::testing::AssertionFailure()
               << "pixel (" << x << ", " << y << ") is " << std::hex << picture.pixel(x, y);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST_F(ApplicationLoop, StageFramesFollowTheLoopAndItsColourClearsTheWindow) {
  openfl::display::Application app;
  // openfl::display::Application builds openfl windows with a stage. The cast is null if the
  // window is of another kind.
  auto window = std::dynamic_pointer_cast<openfl::display::Window>(app.createWindow(attributesWithRate(30)));
  ASSERT_TRUE(window);
  ASSERT_TRUE(window->stage);
  // Without GL the headless window gets the software renderer, whose picture the
  // test reads back.
  auto* picture = dynamic_cast<openfl::_internal::renderer::software::SoftwareRenderer*>(&window->renderer());
  ASSERT_NE(picture, nullptr);
  auto record = platform->lastWindow();
  // A new stage is 800 by 600 with a white background.
  EXPECT_EQ(window->stage->stageWidth(), 800);
  EXPECT_EQ(window->stage->stageHeight(), 600);
  EXPECT_EQ(window->stage->color(), 0xFFFFFFu);
  lime::ui::RenderContext drawn;
  // Keeps a copy of the last render context, to check the size that was drawn.
  window->onRender.add([&](lime::ui::RenderContext& context) { drawn = context; });

  app.step();
  EXPECT_EQ(window->stage->frames(), 1u);
  EXPECT_EQ(record->frames, 1);
  EXPECT_EQ(drawn.width, 800);
  EXPECT_EQ(drawn.height, 600);
  ASSERT_EQ(picture->width(), 800);
  ASSERT_EQ(picture->height(), 600);
  // The stage colour has no alpha, and it clears the window as fully opaque white.
  EXPECT_TRUE(pictureIs(*picture, 0xFFFFFFFFu));

  // A new colour and a new size both reach the next frame.
  window->stage->setColor(0x123456);
  PlatformEvent resize = windowEvent(PlatformEvent::Type::WindowResize, window->id());
  resize.width = 320;
  resize.height = 200;
  platform->push(resize);
  // The platform record is set to the new size as well, so the platform and the event report the
  // same size.
  record->width = 320;
  record->height = 200;
  // Moves to the next deadline of the 30 frames a second grid, so that the step draws a frame.
  clock->set(1000.0 / 30.0);
  app.step();
  EXPECT_EQ(window->stage->frames(), 2u);
  EXPECT_EQ(window->stage->stageWidth(), 320);
  ASSERT_EQ(picture->width(), 320);
  ASSERT_EQ(picture->height(), 200);
  // The new colour fills the whole resized picture, with full alpha.
  EXPECT_TRUE(pictureIs(*picture, 0xFF123456u));
}

TEST_F(ApplicationLoop, AStageHeldPastItsWindowIsLeftInertAndGoesWithoutTouchingIt) {
  std::shared_ptr<openfl::display::Stage> stage;
  {
    openfl::display::Application app;
    auto window = std::dynamic_pointer_cast<openfl::display::Window>(app.createWindow(attributesWithRate(30)));
    ASSERT_TRUE(window);
    // Keeps a reference that outlives both the window and the application.
    stage = window->stage;
    window->stage->setColor(0x123456);
    app.step();
    EXPECT_EQ(stage->frames(), 1u);
    window->close();
    window.reset();
    // The window has gone; the application still runs frames, without the stage.
    EXPECT_EQ(stage->window(), nullptr);
    // With no window, the stage reports a width of 0 and keeps its last colour.
    EXPECT_EQ(stage->stageWidth(), 0);
    EXPECT_EQ(stage->color(), 0x123456u);
    stage->setColor(0xABCDEF);
    // setColor has no effect once the window is gone.
    EXPECT_EQ(stage->color(), 0x123456u);
    // Firing an update by hand gives the stage no new frame.
    app.onUpdate.dispatch(33);
    EXPECT_EQ(stage->frames(), 1u);
  }
  // Application and window are gone; the sanitizer build catches any touch of them.
  stage.reset();
}

TEST_F(ApplicationLoop, AnErrorRaisedByAListenerLeavesExecForTheEntryToReport) {
  lime::app::Application app;
  auto window = app.createWindow(attributesWithRate(30));
  // The error is thrown from posted work while exec runs, and it propagates out of exec unchanged.
  loop.post([] { throw runtime::Error("[Main] broken"); });
  try {
    app.exec();
    FAIL() << "no error";
  } catch (const runtime::Error& error) {
    EXPECT_EQ(error.text(), "[Main] broken");
  }
  // No exit code is recorded, so the error is not turned into an exit.
  EXPECT_TRUE(exits.empty());
}

TEST_F(ApplicationLoop, AWindowThePlatformCannotOpenRaisesItsError) {
  lime::app::Application app;
  // Makes the headless platform refuse to create the window, with this message.
  platform->failCreateWith = "Could not create window: none left";
  try {
    app.createWindow(attributesWithRate(30));
    FAIL() << "no error";
  } catch (const runtime::Error& error) {
    EXPECT_EQ(error.text(), "Could not create window: none left");
  }
  // A window that failed to open leaves no trace in the application.
  EXPECT_EQ(app.window, nullptr);
  EXPECT_TRUE(app.windows().empty());
}

#ifndef NDEBUG
// Debug builds only: release builds compile the check out.
TEST(EventLoopDeathTest, LoopOnlyWorkOnAnotherThreadStopsADebugBuild) {
  // The threadsafe style runs the death statement in a fresh process, which suits a test that
  // starts threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Runs the work on a new thread and joins it, so that each call comes from off the loop's
  // thread.
  auto offTheLoop = [](const std::function<void()>& work) { std::thread(work).join(); };
  lime::app::EventLoop loop;
  // Both runPending and waitForWork must stop the process with this message when called off the
  // loop thread.
  EXPECT_DEATH(offTheLoop([&] { loop.runPending(); }), "called off the loop thread");
  EXPECT_DEATH(offTheLoop([&] { loop.waitForWork(0); }), "called off the loop thread");
}
#endif

}  // namespace
}  // namespace vesk::test
