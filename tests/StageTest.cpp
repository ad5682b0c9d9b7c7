// The stage over the headless platform: the frame's order of work, the display
// list's stage events, errors in listeners, and mouse input from the platform's
// events into buttons and mouse events. Time moves only by the test's clock.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "openfl/Lib.h"
#include "openfl/display/Application.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/Shape.h"
#include "openfl/display/SimpleButton.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"
#include "openfl/events/MouseEvent.h"
#include "openfl/events/UncaughtErrorEvent.h"
#include "openfl/text/TextField.h"
#include "runtime/Error.h"
#include "support/HeadlessApp.h"

namespace vesk::test {
namespace {

using lime::_internal::backend::PlatformEvent;
using openfl::display::DisplayObject;
using openfl::display::MovieClip;
using openfl::display::Shape;
using openfl::display::SimpleButton;
using openfl::display::Sprite;
using openfl::events::Event;
using openfl::events::MouseEvent;

// A filled rectangle, and the mouse tests' hit tests land on its fill.
std::shared_ptr<Shape> box(double x, double y, double w, double h) {
  auto shape = std::make_shared<Shape>();
  shape->graphics().beginFill(0x336699);
  shape->graphics().drawRect(x, y, w, h);
  shape->graphics().endFill();
  return shape;
}

// A timeline of `frames` frames at 30 per second that does nothing but count.
class CountingTimeline final : public openfl::display::Timeline {
 public:
  explicit CountingTimeline(int frames) : frames_(frames) {}
  double frameRate() const override { return 30; }
  int totalFrames() const override { return frames_; }
  const std::vector<openfl::display::FrameLabel>& labels() const override { return labels_; }
  // attach and enterFrame do nothing, so only the clip's own frame counter changes.
  void attach(MovieClip&) override {}
  void enterFrame(int) override {}

 private:
  int frames_;
  std::vector<openfl::display::FrameLabel> labels_;
};

class StageTest : public HeadlessApp {
 protected:
  // Each test gets a 30 fps window whose first frame has already run at clock 0, so every frame()
  // call counts from there.
  StageTest() {
    runtime::Dynamic attributes = runtime::Dynamic::object();
    attributes.set("frameRate", 30);
    window = std::dynamic_pointer_cast<openfl::display::Window>(app.createWindow(attributes));
    stage = window->stage;
    app.step();  // the first frame, at 0
  }

  // Lets the time of one window frame pass and runs the loop once.
  void frame() {
    // One thirtieth of a second, matching the frameRate set above, so each call runs exactly one
    // frame.
    clock->advance(1000.0 / 30.0);
    app.step();
  }
  // Queues a mouse event for this window and steps once, so the event is handled before the helper
  // returns.
  void mouse(PlatformEvent::Type type, double x, double y) {
    PlatformEvent event;
    event.type = type;
    event.windowId = window->id();
    event.x = x;
    event.y = y;
    platform->push(event);
    app.step();
  }
  void move(double x, double y) { mouse(PlatformEvent::Type::MouseMove, x, y); }
  void press(double x, double y) { mouse(PlatformEvent::Type::MouseDown, x, y); }
  void release(double x, double y) { mouse(PlatformEvent::Type::MouseUp, x, y); }
  void click(double x, double y) {
    press(x, y);
    release(x, y);
  }
  // A key as the window's platform numbers it (SDL key codes and modifier bits).
  void key(int keyCode, int modifier = 0) {
    PlatformEvent event;
    event.type = PlatformEvent::Type::KeyDown;
    event.windowId = window->id();
    event.keyCode = keyCode;
    event.modifier = modifier;
    platform->push(event);
    app.step();
  }
  // Text input arrives apart from key presses, and the tests expect only the focused input field
  // to receive it.
  void type(const std::string& text) {
    PlatformEvent event;
    event.type = PlatformEvent::Type::TextInput;
    event.windowId = window->id();
    event.text = text;
    platform->push(event);
    app.step();
  }

  openfl::display::Application app;
  std::shared_ptr<openfl::display::Window> window;
  std::shared_ptr<openfl::display::Stage> stage;
};

TEST_F(StageTest, TheRootClipIsTheStagesFirstChild) {
  ASSERT_TRUE(openfl::Lib::current);
  EXPECT_EQ(stage->getChildAt(0), openfl::Lib::current);
  EXPECT_EQ(openfl::Lib::current->stage(), stage.get());
  EXPECT_EQ(stage->stage(), stage.get());
}

TEST_F(StageTest, StageEventsReachTheWholeSubtree) {
  auto outer = std::make_shared<Sprite>();
  auto inner = std::make_shared<Sprite>();
  outer->name = "outer";
  inner->name = "inner";
  outer->addChild(inner);
  std::vector<std::string> seen;
  for (auto& each : {outer, inner}) {
    for (const char* type : {Event::ADDED_TO_STAGE, Event::REMOVED_FROM_STAGE}) {
      // The object's own listener holds it by plain pointer: a shared one would keep it alive for ever.
      each->addEventListener(type, [&seen, object = each.get()](Event& event) {
        // Records the type, the name, and whether the object has a stage at the moment the event
        // arrives.
        seen.push_back(event.type() + ":" + object->name + (object->stage() ? " on" : " off"));
      });
    }
  }
  openfl::Lib::current->addChild(outer);
  EXPECT_EQ(inner->stage(), stage.get());
  openfl::Lib::current->removeChild(outer);
  EXPECT_EQ(inner->stage(), nullptr);
  // Parents hear before children on both add and remove, and removedFromStage arrives while the
  // stage is still set.
  EXPECT_EQ(seen, (std::vector<std::string>{"addedToStage:outer on", "addedToStage:inner on",
                                            "removedFromStage:outer on", "removedFromStage:inner on"}));
}

TEST_F(StageTest, EachFrameEnterFrameGoesToEveryObjectThenTheClipsAdvance) {
  auto clip = std::make_shared<MovieClip>(std::make_unique<CountingTimeline>(10));
  auto hidden = std::make_shared<Sprite>();
  hidden->visible = false;
  clip->visible = false;  // hidden clips play too
  openfl::Lib::current->addChild(hidden);
  openfl::Lib::current->addChild(clip);
  std::vector<std::string> log;
  auto late = std::make_shared<Sprite>();
  stage->addEventListener(Event::ENTER_FRAME, [&](Event&) { log.push_back("stage"); });
  hidden->addEventListener(Event::ENTER_FRAME, [&](Event& event) {
    EXPECT_EQ(event.target(), hidden.get());
    log.push_back("hidden");
    // Added during this frame: its first "enterFrame" comes next frame.
    if (!late->parent()) openfl::Lib::current->addChild(late);
  });
  late->addEventListener(Event::ENTER_FRAME, [&](Event&) { log.push_back("late"); });
  clip->addEventListener(Event::ENTER_FRAME,
                         [&](Event&) { log.push_back("clip on " + std::to_string(clip->currentFrame())); });
  // Index 1 is frame 2, so the script runs once the clip advances to that frame and logs "script
  // 2".
  clip->addFrameScript(1, [&] { log.push_back("script 2"); });
  // A listener on the parent must not hear the children's "enterFrame": it does not travel.
  openfl::Lib::current->addEventListener(Event::ENTER_FRAME,
                                         [&](Event& event) { EXPECT_EQ(event.target(), openfl::Lib::current.get()); });

  frame();
  // First frame: enterFrame goes to the stage, then to the objects in list order, then the clip
  // advances to 2 and runs its script. late is added during this frame but hears nothing yet.
  EXPECT_EQ(log, (std::vector<std::string>{"stage", "hidden", "clip on 1", "script 2"}));
  log.clear();
  frame();
  // Second frame: late, added last, hears enterFrame after the clip, and the clip then advances to
  // 3.
  EXPECT_EQ(log, (std::vector<std::string>{"stage", "hidden", "clip on 2", "late"}));
  EXPECT_EQ(clip->currentFrame(), 3);

  openfl::Lib::current->removeChild(clip);
  frame();
  EXPECT_EQ(clip->currentFrame(), 3) << "a clip off the stage stays where it is";
}

TEST_F(StageTest, AClipTakenOffTheStageByAnEarlierClipsScriptDoesNotAdvance) {
  auto first = std::make_shared<MovieClip>(std::make_unique<CountingTimeline>(10));
  auto second = std::make_shared<MovieClip>(std::make_unique<CountingTimeline>(10));
  openfl::Lib::current->addChild(first);
  openfl::Lib::current->addChild(second);
  // The first clip's frame-2 script removes the second clip during the same advance pass, and the
  // second must stay on frame 1.
  first->addFrameScript(1, [&] { openfl::Lib::current->removeChild(second); });
  frame();
  EXPECT_EQ(first->currentFrame(), 2);
  EXPECT_EQ(second->currentFrame(), 1);
  openfl::Lib::current->removeChild(first);
}

TEST_F(StageTest, AnErrorInAFrameListener) {
  struct Case {
    const char* name;
    bool listen;
    bool prevent;
    bool raised;
  };
  const std::vector<Case> cases = {
      {"no listener: it travels on to the entry", false, false, true},
      {"a listener that lets it through: announced, then raised", true, false, true},
      {"a listener that prevents it: the loop goes on", true, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto thrower = std::make_shared<Sprite>();
    // Each case adds a sprite whose enterFrame listener throws.
    thrower->addEventListener(Event::ENTER_FRAME, [](Event&) { throw runtime::Error("broken listener"); });
    openfl::Lib::current->addChild(thrower);
    std::vector<std::string> announced;
    // Unwraps the exception_ptr carried by the UncaughtErrorEvent and records its text. With
    // prevent set, preventDefault keeps the error from rising out of the step.
    openfl::events::EventListener listener([&](Event& event) {
      auto& uncaught = dynamic_cast<openfl::events::UncaughtErrorEvent&>(event);
      try {
        std::rethrow_exception(uncaught.error());
      } catch (const runtime::Error& error) {
        announced.push_back(error.text());
      }
      if (c.prevent) event.preventDefault();
    });
    if (c.listen) stage->__uncaughtErrorEvents->addEventListener("uncaughtError", listener);
    std::string raised;
    // frame() passes the error on to this catch unless a listener prevented it.
    try {
      frame();
    } catch (const runtime::Error& error) {
      raised = error.text();
    }
    EXPECT_EQ(raised, c.raised ? "broken listener" : "");
    EXPECT_EQ(announced, c.listen ? std::vector<std::string>{"broken listener"} : std::vector<std::string>{});
    // Clears the listener and the thrower, so the next case starts bare.
    stage->__uncaughtErrorEvents->removeEventListener("uncaughtError", listener);
    openfl::Lib::current->removeChild(thrower);
  }
}

TEST_F(StageTest, AWindowResizeSendsResizeToTheStage) {
  std::vector<int> widths;
  stage->addEventListener(Event::RESIZE, [&](Event&) { widths.push_back(stage->stageWidth()); });
  PlatformEvent event;
  event.type = PlatformEvent::Type::WindowResize;
  event.windowId = window->id();
  event.width = 640;
  event.height = 480;
  platform->push(event);
  app.step();
  // One resize event, and the stage width is already updated when the listener runs.
  EXPECT_EQ(widths, std::vector<int>{640});
}

// A button at (100, 100) whose hit area is 50 by 50; its states are told apart by identity.
struct ButtonFixture {
  // Four distinct shapes of the same size. state() tells them apart by pointer, not by look.
  std::shared_ptr<Shape> up = box(0, 0, 50, 50), over = box(0, 0, 50, 50), down = box(0, 0, 50, 50);
  std::shared_ptr<SimpleButton> button;
  int clicks = 0;
  explicit ButtonFixture(bool withDown) {
    button = std::make_shared<SimpleButton>(up, over, withDown ? down : nullptr, box(0, 0, 50, 50));
    button->setX(100);
    button->setY(100);
    // Counts CLICK events. The cases expect a click only when both press and release land on the
    // button.
    button->addEventListener(MouseEvent::CLICK, [this](Event&) { ++clicks; });
  }
  // Reports "none" when no state shows, as while pressed without a down state, and "?" for any
  // object other than the three states.
  std::string state() const {
    auto shown = button->currentState();
    if (!shown) return "none";
    return shown == up ? "up" : shown == over ? "over" : shown == down ? "down" : "?";
  }
};

TEST_F(StageTest, ButtonStatesAndClicksUnderTheMouse) {
  struct Step {
    char action;  // m: move, p: press, r: release
    double x, y;
    const char* state;
  };
  struct Case {
    const char* name;
    bool withDown = true;
    bool hidden = false;
    std::vector<Step> steps;
    int clicks;
  };
  const std::vector<Case> cases = {
      {"press and release on it",
       true,
       false,
       {{'m', 10, 10, "up"}, {'m', 120, 120, "over"}, {'p', 120, 120, "down"}, {'r', 125, 125, "over"}},
       1},
      {"press without a move first", true, false, {{'p', 110, 110, "down"}, {'r', 110, 110, "over"}}, 1},
      {"no down state: nothing shows while pressed",
       false,
       false,
       {{'p', 110, 110, "none"}, {'r', 110, 110, "over"}},
       1},
      {"pressed on it, released elsewhere",
       true,
       false,
       {{'p', 110, 110, "down"}, {'m', 300, 300, "up"}, {'r', 300, 300, "up"}, {'m', 110, 110, "over"}},
       0},
      {"pressed elsewhere, released on it",
       true,
       false,
       {{'p', 10, 10, "up"}, {'m', 110, 110, "over"}, {'r', 110, 110, "over"}},
       0},
      {"just outside the hit area", true, false, {{'p', 150, 150, "up"}, {'r', 150, 150, "up"}}, 0},
      {"hidden", true, true, {{'p', 110, 110, "up"}, {'r', 110, 110, "up"}}, 0},
  };
  // The button spans 100 to 150 on both axes. (120, 120) is over it, (150, 150) is just outside
  // because the far edge is excluded, and (300, 300) is far off.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ButtonFixture f(c.withDown);
    f.button->visible = !c.hidden;
    openfl::Lib::current->addChild(f.button);
    for (const auto& step : c.steps) {
      if (step.action == 'm') move(step.x, step.y);
      if (step.action == 'p') press(step.x, step.y);
      if (step.action == 'r') release(step.x, step.y);
      EXPECT_EQ(f.state(), step.state) << step.action << " at " << step.x << "," << step.y;
    }
    EXPECT_EQ(f.clicks, c.clicks);
    // Moving to (0, 0) clears the hover before the next case adds a new button.
    move(0, 0);
    openfl::Lib::current->removeChild(f.button);
  }
}

TEST_F(StageTest, TheShownStateOfAButtonIsOnItsStageAndPlays) {
  auto up = std::make_shared<MovieClip>(std::make_unique<CountingTimeline>(10));
  auto over = std::make_shared<MovieClip>(std::make_unique<CountingTimeline>(10));
  auto button = std::make_shared<SimpleButton>(up, over, nullptr, box(0, 0, 50, 50));
  int upFrames = 0;
  up->addEventListener(Event::ENTER_FRAME, [&](Event&) { ++upFrames; });
  openfl::Lib::current->addChild(button);
  EXPECT_EQ(up->stage(), stage.get());
  EXPECT_EQ(over->stage(), nullptr) << "a state not shown is off the stage";
  frame();
  frame();
  // Two frames: up heard enterFrame twice and advanced from 1 to 3, while over, off the stage,
  // stays on 1.
  EXPECT_EQ(upFrames, 2);
  EXPECT_EQ(up->currentFrame(), 3);
  EXPECT_EQ(over->currentFrame(), 1);

  move(10, 10);  // over the button: the over state shows and plays, the up state rests
  EXPECT_EQ(button->currentState(), over);
  EXPECT_EQ(over->stage(), stage.get());
  EXPECT_EQ(up->stage(), nullptr);
  frame();
  EXPECT_EQ(upFrames, 2);
  EXPECT_EQ(up->currentFrame(), 3);
  // Only the shown state advances: up stays on 3 and over moves to 2.
  EXPECT_EQ(over->currentFrame(), 2);

  // A state set as a plain field shows from the next frame on.
  auto replaced = std::make_shared<MovieClip>(std::make_unique<CountingTimeline>(10));
  button->overState = replaced;
  frame();
  // After one frame the replacement is on the stage and the old over state is off it.
  EXPECT_EQ(replaced->stage(), stage.get());
  EXPECT_EQ(over->stage(), nullptr);

  openfl::Lib::current->removeChild(button);
  EXPECT_EQ(replaced->stage(), nullptr);
  frame();
  // Removing the button takes its shown state off the stage too. replaced was on the stage for one
  // frame only, so it stays on frame 2.
  EXPECT_EQ(replaced->currentFrame(), 2);
}

TEST_F(StageTest, AClickedInputFieldTakesTheWindowsKeysAndText) {
  using openfl::text::TextField;
  using openfl::text::TextFieldType;
  auto field = [](TextFieldType type, double x) {
    auto made = std::make_shared<TextField>();
    made->setDefaultTextFormat(openfl::text::TextFormat("DejaVu Sans", 16, 0x000000));
    made->setWidth(200);
    made->setHeight(40);
    made->setX(x);
    made->setType(type);
    openfl::Lib::current->addChild(made);
    return made;
  };
  auto input = field(TextFieldType::INPUT, 0);
  auto shown = field(TextFieldType::DYNAMIC, 300);
  shown->setText("fixed");
  // SDL key codes for keys without a character carry bit 30, so Left is (1 << 30) | 0x50. kShift
  // and kCtrl are SDL's left-shift and left-control modifier bits.
  constexpr int kLeft = (1 << 30) | 0x50, kHome = (1 << 30) | 0x4A, kShift = 0x0001, kCtrl = 0x0040;

  type("lost");  // nothing has the keyboard yet
  EXPECT_EQ(input->text(), "");
  // x 190 is inside the 200-wide input but past any text, so the caret goes to the end.
  click(190, 20);  // past the end of the empty text
  EXPECT_EQ(stage->focus(), input);
  type("hello");
  key(kLeft);
  key(8);  // Backspace
  type("L");
  // After "hello", Left puts the caret before o, Backspace deletes the second l and L takes its
  // place, giving helLo.
  EXPECT_EQ(input->text(), "helLo");
  key(kHome, kShift);  // selects back to the start
  type("J");
  // Shift+Home selects helL before the caret, and typing J replaces it, leaving Jo.
  EXPECT_EQ(input->text(), "Jo");
  key('a', kCtrl);
  key(127);  // Delete
  // Ctrl+A selects everything and Delete removes it.
  EXPECT_EQ(input->text(), "");

  click(310, 20);  // a field the user cannot edit takes no keyboard
  EXPECT_EQ(stage->focus(), nullptr);
  type("x");
  EXPECT_EQ(shown->text(), "fixed");
  EXPECT_EQ(input->text(), "");

  // setFocus gives the field the keyboard without a click.
  stage->setFocus(input);
  type("ok");
  EXPECT_EQ(input->text(), "ok");
  openfl::Lib::current->removeChild(input);
  EXPECT_EQ(stage->focus(), nullptr) << "a field off the stage has no keyboard";
  type("!");
  EXPECT_EQ(input->text(), "ok");
  openfl::Lib::current->removeChild(shown);
}

TEST_F(StageTest, TheHandCursorShowsOverAButton) {
  ButtonFixture f(true);
  openfl::Lib::current->addChild(f.button);
  auto record = platform->lastWindow();
  move(110, 110);
  // Both the platform's record and the window report the pointer cursor while the mouse is over
  // the button.
  EXPECT_EQ(record->cursor, lime::ui::MouseCursor::POINTER);
  EXPECT_EQ(window->cursor(), lime::ui::MouseCursor::POINTER);
  move(10, 10);
  EXPECT_EQ(record->cursor, lime::ui::MouseCursor::ARROW);
  // With useHandCursor off, the arrow stays even over the button.
  f.button->useHandCursor = false;
  move(110, 110);
  EXPECT_EQ(record->cursor, lime::ui::MouseCursor::ARROW);
}

TEST_F(StageTest, MouseEventsGoToTheTopmostInteractiveObjectUnderThePointer) {
  // A sprite at (200, 0) scaled by 2 holding a 10x10 shape; another sprite on top at the right half.
  auto holder = std::make_shared<Sprite>();
  holder->name = "holder";
  holder->setX(200);
  holder->setScaleX(2);
  holder->setScaleY(2);
  holder->addChild(box(0, 0, 10, 10));
  auto cover = std::make_shared<Sprite>();
  cover->name = "cover";
  // Scaled by 2 from x 200, holder's box covers 200 to 220. cover's box at 210 to 220 overlaps its
  // right half and reaches down to 20.
  cover->addChild(box(210, 0, 10, 20));
  auto parent = std::make_shared<Sprite>();
  parent->name = "parent";
  parent->addChild(holder);
  parent->addChild(cover);
  openfl::Lib::current->addChild(parent);

  struct Seen {
    std::string target;
    double localX;
  };
  std::vector<Seen> seen;
  stage->addEventListener(MouseEvent::MOUSE_DOWN, [&](Event& event) {
    auto& mouseEvent = dynamic_cast<MouseEvent&>(event);
    auto* target = dynamic_cast<DisplayObject*>(event.target());
    // localX is in the target's own space. The stage is reported as "stage" instead of by name.
    seen.push_back({target == stage.get() ? "stage" : target->name, mouseEvent.localX});
  });

  struct Case {
    const char* name;
    std::function<void()> setUp;
    double x, y;
    std::string target;
    double localX;
  };
  // At x 204, holder's local x is (204 - 200) / 2 = 2. At 215 with cover hidden it is (215 - 200)
  // / 2 = 7.5. cover and parent sit unscaled at 0, so their local x equals the stage x.
  const std::vector<Case> cases = {
      {"a shape's sprite takes it, in its own space", [] {}, 204, 4, "holder", 2},
      {"the one on top wins", [] {}, 215, 5, "cover", 215},
      {"nothing drawn there: the stage", [] {}, 500, 500, "stage", 500},
      {"mouseChildren off: the container", [&] { parent->mouseChildren = false; }, 204, 4, "parent", 204},
      {"mouseEnabled off: the next one up", [&] { holder->mouseEnabled = false; }, 204, 4, "parent", 204},
      {"hidden: what lies below", [&] { cover->visible = false; }, 215, 5, "holder", 7.5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Resets the three switches the cases change, so no case leaks into the next.
    parent->mouseChildren = holder->mouseEnabled = cover->visible = true;
    c.setUp();
    seen.clear();
    press(c.x, c.y);
    release(c.x, c.y);
    // Exactly one MOUSE_DOWN reaches the stage listener for each press.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].target, c.target);
    EXPECT_DOUBLE_EQ(seen[0].localX, c.localX);
  }
}

}  // namespace
}  // namespace vesk::test
