// How window and context attributes become the settings a backend opens a window
// with, including values of a wrong type that configuration or the command line
// may leave there.
#include <gtest/gtest.h>

#include <functional>

#include "ApplicationMain.h"
#include "lime/_internal/backend/WindowConfig.h"

namespace vesk::test {
namespace {

using lime::_internal::backend::WindowConfig;

// Unchanged player attributes must yield these values; the fallback cases below expect the same
// numbers, so a changed default shows up in both tests.
TEST(WindowConfigTest, ThePlayersAttributesGiveItsWindow) {
  WindowConfig config = WindowConfig::fromAttributes(ApplicationMain::windowAttributes());
  EXPECT_EQ(config.width, 800);
  EXPECT_EQ(config.height, 600);
  EXPECT_EQ(config.title, "Vesk");
  EXPECT_EQ(config.frameRate, 30);
  // No position is given, so both axes must test false; the wrong-type case below calls this the
  // system's placement.
  EXPECT_FALSE(config.x);
  EXPECT_FALSE(config.y);
  EXPECT_TRUE(config.resizable);
  EXPECT_FALSE(config.borderless || config.fullscreen || config.hidden || config.maximized || config.minimized ||
               config.alwaysOnTop || config.allowHighDPI);
  EXPECT_EQ(config.background, 0xFFFFFFu);
  EXPECT_TRUE(config.depth);
  EXPECT_TRUE(config.stencil);
  EXPECT_TRUE(config.hardware);
  EXPECT_FALSE(config.vsync);
  EXPECT_EQ(config.antialiasing, 0);
  EXPECT_EQ(config.colorDepth, 32);
  EXPECT_EQ(config.type, "opengl");
}

// One table row: change edits fresh attributes and their context in place, and holds checks only
// the fields that change touched.
struct Case {
  const char* what;
  std::function<void(runtime::Dynamic& attributes, runtime::Dynamic& context)> change;
  std::function<bool(const WindowConfig&)> holds;
};

// Each row rebuilds the attributes from scratch, so edits never leak into the next row. The rows
// require that a value of the wrong kind, or one out of range, falls back to its default rather
// than being converted.
TEST(WindowConfigTest, EachValueIsReadOrFallsBackToItsDefault) {
  const Case cases[] = {
      {"width and height given",
       [](auto& a, auto&) {
         a.set("width", 1024);
         a.set("height", 768);
       },
       [](const WindowConfig& c) { return c.width == 1024 && c.height == 768; }},
      {"null width (a non-numeric option)", [](auto& a, auto&) { a.set("width", nullptr); },
       [](const WindowConfig& c) { return c.width == 800; }},
      {"text width", [](auto& a, auto&) { a.set("width", "wide"); },
       [](const WindowConfig& c) { return c.width == 800; }},
      {"negative and huge sizes",
       [](auto& a, auto&) {
         // Out of range is not clamped: -5 and 100000 both revert to 800 by 600, while 640.9 in
         // the next row truncates to 640.
         a.set("width", -5);
         a.set("height", 100000);
       },
       [](const WindowConfig& c) { return c.width == 800 && c.height == 600; }},
      {"fractional width truncates", [](auto& a, auto&) { a.set("width", 640.9); },
       [](const WindowConfig& c) { return c.width == 640; }},
      {"position given",
       [](auto& a, auto&) {
         a.set("x", 10);
         a.set("y", -20);
       },
       [](const WindowConfig& c) { return c.x == 10 && c.y == -20; }},
      {"position of a wrong type is the system's",
       [](auto& a, auto&) {
         // Neither a string nor a bool is a position, so both axes stay unset.
         a.set("x", "left");
         a.set("y", true);
       },
       [](const WindowConfig& c) { return !c.x && !c.y; }},
      {"flags given",
       [](auto& a, auto& ctx) {
         // Each flag is set opposite to its default, so one check shows that every one is read
         // from the right record.
         a.set("borderless", true);
         a.set("fullscreen", true);
         a.set("hidden", true);
         a.set("maximized", true);
         a.set("minimized", true);
         a.set("alwaysOnTop", true);
         a.set("allowHighDPI", true);
         a.set("resizable", false);
         ctx.set("vsync", true);
         ctx.set("hardware", false);
         ctx.set("depth", false);
         ctx.set("stencil", false);
       },
       [](const WindowConfig& c) {
         return c.borderless && c.fullscreen && c.hidden && c.maximized && c.minimized && c.alwaysOnTop &&
                c.allowHighDPI && !c.resizable && c.vsync && !c.hardware && !c.depth && !c.stencil;
       }},
      {"flag of a wrong type keeps the default",
       [](auto& a, auto& ctx) {
         // Kinds are not converted: the string "false" leaves resizable on, and the number 1
         // leaves vsync off.
         a.set("resizable", "false");
         ctx.set("vsync", 1);
       },
       [](const WindowConfig& c) { return c.resizable && !c.vsync; }},
      {"null background is black", [](auto&, auto& ctx) { ctx.set("background", nullptr); },
       [](const WindowConfig& c) { return c.background == 0x000000u; }},
      {"background colour", [](auto&, auto& ctx) { ctx.set("background", 0x336699); },
       [](const WindowConfig& c) { return c.background == 0x336699u; }},
      {"background text is the default white", [](auto&, auto& ctx) { ctx.set("background", "red"); },
       [](const WindowConfig& c) { return c.background == 0xFFFFFFu; }},
      {"antialiasing is samples", [](auto&, auto& ctx) { ctx.set("antialiasing", 4); },
       [](const WindowConfig& c) { return c.antialiasing == 4; }},
      {"colour depths", [](auto&, auto& ctx) { ctx.set("colorDepth", 16); },
       [](const WindowConfig& c) { return c.colorDepth == 16; }},
      {"odd colour depth is the default", [](auto&, auto& ctx) { ctx.set("colorDepth", 20); },
       [](const WindowConfig& c) { return c.colorDepth == 32; }},
      {"null title is empty", [](auto& a, auto&) { a.set("title", nullptr); },
       [](const WindowConfig& c) { return c.title.empty(); }},
      {"frame rate", [](auto& a, auto&) { a.set("frameRate", 60); },
       [](const WindowConfig& c) { return c.frameRate == 60; }},
      {"frame rate of a wrong type", [](auto& a, auto&) { a.set("frameRate", "fast"); },
       [](const WindowConfig& c) { return c.frameRate == 30; }},
      {"another renderer still gets OpenGL", [](auto&, auto& ctx) { ctx.set("type", "canvas"); },
       [](const WindowConfig& c) { return c.type == "opengl"; }},
  };
  for (const Case& each : cases) {
    runtime::Dynamic attributes = ApplicationMain::windowAttributes();
    // Edits made through context must show up in attributes, the only record passed on, so get
    // must hand back the same record rather than a detached copy.
    runtime::Dynamic context = attributes.get("context");
    each.change(attributes, context);
    // holds gives only a bool, so the row's description is streamed into the failure message.
    EXPECT_TRUE(each.holds(WindowConfig::fromAttributes(attributes))) << each.what;
  }
}

// A context of the wrong kind must not fail: its fields take the context defaults, while the
// window fields are still read.
TEST(WindowConfigTest, AContextThatIsNoRecordGivesTheContextDefaults) {
  runtime::Dynamic attributes = ApplicationMain::windowAttributes();
  attributes.set("context", 5);
  WindowConfig config = WindowConfig::fromAttributes(attributes);
  EXPECT_EQ(config.background, 0xFFFFFFu);
  EXPECT_TRUE(config.depth);
  EXPECT_EQ(config.width, 800);
  // Not a record at all.
  WindowConfig fromNull = WindowConfig::fromAttributes(runtime::Dynamic());
  // A null record has no fields at all and still yields the window defaults.
  EXPECT_EQ(fromNull.width, 800);
  EXPECT_EQ(fromNull.frameRate, 30);
}

}  // namespace
}  // namespace vesk::test
