// The start-up class: its attributes, the configuration merge and what create
// wires together, run over the headless backend.
#include <gtest/gtest.h>

#include <optional>

#include "ApplicationMain.h"
#include "lime/ui/Window.h"
#include "lime/utils/Assets.h"
#include "lime/utils/Log.h"
#include "openfl/Lib.h"
#include "openfl/_internal/renderer/software/SoftwareRenderer.h"
#include "openfl/display/Application.h"
#include "openfl/display/Stage.h"
#include "openfl/display/Window.h"
#include "support/AssetRegistry.h"
#include "support/HeadlessApp.h"

namespace vesk::test {
namespace {

using lime::_internal::backend::PlatformEvent;

// Checks what windowAttributes builds. The fifteen fields of the table, the empty "parameters"
// object and the nested "context" record make 17 members. Each field's stored type is checked as
// well as its value, so frameRate must stay an integer and a null x or y must stay null.
TEST(ApplicationMainTest, WindowAttributesHoldSixteenFieldsAndTheContextRecord) {
  runtime::Dynamic attributes = ApplicationMain::windowAttributes();
  EXPECT_EQ(attributes.members().size(), 17u);
  const std::pair<const char*, runtime::Dynamic> window[] = {
      {"allowHighDPI", false}, {"alwaysOnTop", false}, {"borderless", false}, {"element", nullptr},
      {"frameRate", 30},       {"fullscreen", false},  {"height", 600},       {"hidden", false},
      {"maximized", false},    {"minimized", false},   {"resizable", true},   {"title", "Vesk"},
      {"width", 800},          {"x", nullptr},         {"y", nullptr}};
  for (const auto& [name, value] : window) {
    ASSERT_TRUE(attributes.has(name)) << name;
    EXPECT_EQ(attributes.get(name), value) << name;
    EXPECT_EQ(attributes.get(name).type(), value.type()) << name;
  }
  // "parameters" starts as an empty object. A merged "parameters" replaces it (see the later
  // test).
  ASSERT_TRUE(attributes.get("parameters").isObject());
  EXPECT_TRUE(attributes.get("parameters").members().empty());

  runtime::Dynamic context = attributes.get("context");
  ASSERT_TRUE(context.isObject());
  // The count makes any field beyond the eight in the table fail.
  EXPECT_EQ(context.members().size(), 8u);
  const std::pair<const char*, runtime::Dynamic> contextFields[] = {
      {"antialiasing", 0}, {"background", 0xFFFFFF}, {"colorDepth", 32}, {"depth", true},
      {"hardware", true},  {"stencil", true},        {"type", nullptr},  {"vsync", false}};
  for (const auto& [name, value] : contextFields) {
    ASSERT_TRUE(context.has(name)) << name;
    EXPECT_EQ(context.get(name), value) << name;
    EXPECT_EQ(context.get(name).type(), value.type()) << name;
  }
  // Each call builds new records.
  EXPECT_FALSE(ApplicationMain::windowAttributes().get("context").sameAs(context));
}

// Width lands in the window record and vsync in the context record. Keys that neither record
// holds, such as rootPath and unknown, are dropped, so the member count stays at 17. Values go in
// unchecked: title becomes the number 5.
TEST(ApplicationMainTest, MergeSetsWindowThenContextFieldsAndIgnoresTheRest) {
  runtime::Dynamic attributes = ApplicationMain::windowAttributes();
  runtime::Dynamic config = runtime::Dynamic::object();
  config.set("width", 1024);
  config.set("vsync", true);
  config.set("rootPath", "elsewhere/");
  config.set("unknown", 1);
  config.set("title", 5);  // copied unchecked
  ApplicationMain::mergeConfiguration(attributes, config);
  EXPECT_EQ(attributes.get("width"), runtime::Dynamic(1024));
  EXPECT_EQ(attributes.get("context").get("vsync"), runtime::Dynamic(true));
  EXPECT_EQ(attributes.get("title"), runtime::Dynamic(5));
  EXPECT_FALSE(attributes.has("rootPath"));
  EXPECT_FALSE(attributes.has("unknown"));
  EXPECT_FALSE(attributes.get("context").has("unknown"));
  // The merge only overwrites members that already exist and never adds one.
  EXPECT_EQ(attributes.members().size(), 17u);
}

// A "context" in the config replaces the record with that very object, not a copy, and the vsync
// set after it lands in the replacement. The default context had a depth field but the replacement
// does not, so depth is dropped rather than added.
TEST(ApplicationMainTest, MergedContextReplacesTheRecordAndLaterFieldsGoIntoTheNewOne) {
  runtime::Dynamic attributes = ApplicationMain::windowAttributes();
  runtime::Dynamic replacement = runtime::Dynamic::object();
  replacement.set("vsync", false);
  runtime::Dynamic parameters = runtime::Dynamic::object();
  parameters.set("mode", "demo");
  runtime::Dynamic config = runtime::Dynamic::object();
  config.set("context", replacement);
  config.set("vsync", true);
  config.set("depth", false);  // the new context has no depth field: ignored
  config.set("parameters", parameters);
  ApplicationMain::mergeConfiguration(attributes, config);
  EXPECT_TRUE(attributes.get("context").sameAs(replacement));
  // The merge wrote into the caller's object, so the config and the attributes now share it.
  EXPECT_EQ(replacement.get("vsync"), runtime::Dynamic(true));
  EXPECT_FALSE(replacement.has("depth"));
  EXPECT_TRUE(attributes.get("parameters").sameAs(parameters));
}

// The destructor clears the global application, the command-line arguments and the asset registry
// and restores throwErrors, so each create starts from the same process-wide state.
class ApplicationMainCreate : public HeadlessApp {
 protected:
  // These run without the data tree: the preloader's failed loads are printed
  // instead of raised, so they cannot race the window's close out of the loop.
  ApplicationMainCreate() { lime::utils::Log::throwErrors = false; }
  ~ApplicationMainCreate() override {
    openfl::Lib::application.reset();
    lime::system::System::setArguments({});
    lime::utils::Log::throwErrors = true;
    resetAssetRegistry();
  }
};

// Runs create with a null config. The close predicate returns false until a software renderer has
// a surface, so the corners are read from a drawn frame. Both corners are expected to be
// 0xFFFFFFFF, the default background 0xFFFFFF at full alpha.
TEST_F(ApplicationMainCreate, BuildsTheApplicationAndItsWindowAndEndsWithExitZero) {
  // The picture of the first frame, read before the close takes the window away.
  std::optional<std::uint32_t> firstPixel;
  std::optional<std::uint32_t> lastPixel;
  closeWindowWhen([&] {
    auto window = std::static_pointer_cast<openfl::display::Window>(openfl::Lib::application->window);
    auto* picture = dynamic_cast<openfl::_internal::renderer::software::SoftwareRenderer*>(&window->renderer());
    if (!picture || !picture->surface()) return false;
    firstPixel = picture->pixel(0, 0);
    lastPixel = picture->pixel(picture->width() - 1, picture->height() - 1);
    return true;
  });
  ApplicationMain::create(runtime::Dynamic());

  auto app = openfl::Lib::application;
  ASSERT_TRUE(app);
  // create makes the new application the current one.
  EXPECT_EQ(lime::app::Application::current(), app.get());
  const std::map<std::string, std::string> meta{{"build", "8"},
                                                {"company", "Marrowdale"},
                                                {"file", "Vesk"},
                                                {"name", "Vesk"},
                                                {"packageName", "com.marrowdale.vesk"},
                                                {"version", "1.0.0"}};
  EXPECT_EQ(app->meta, meta);
  EXPECT_TRUE(app->preloader);

  ASSERT_EQ(platform->windows().size(), 1u);
  auto record = platform->lastWindow();
  EXPECT_EQ(record->config.width, 800);
  EXPECT_EQ(record->config.height, 600);
  EXPECT_EQ(record->config.title, "Vesk");
  EXPECT_EQ(record->config.background, 0xFFFFFFu);
  // At least one frame was drawn before the close.
  EXPECT_GE(record->frames, 1);
  EXPECT_EQ(firstPixel, 0xFFFFFFFFu);
  EXPECT_EQ(lastPixel, 0xFFFFFFFFu);
  // The close ended the process with 0 (our handler returns, so create's own
  // exit with the loop's result follows).
  ASSERT_FALSE(exits.empty());
  EXPECT_EQ(exits.front(), 0);
}

// The command line's width of 720 beats the config's 1024, while height and vsync, which the
// command line does not set, come from the config. The width check fails if the arguments are read
// before the merge.
TEST_F(ApplicationMainCreate, ConfigurationReachesTheWindowAndTheCommandLineWinsOverIt) {
  lime::system::System::setArguments({"--window-width=720"});
  runtime::Dynamic config = runtime::Dynamic::object();
  config.set("width", 1024);
  config.set("height", 500);
  config.set("vsync", true);
  // Closing at the first check is enough, because only the window's creation settings are
  // inspected.
  closeWindowWhen([] { return true; });
  ApplicationMain::create(config);

  auto record = platform->lastWindow();
  ASSERT_TRUE(record);
  EXPECT_EQ(record->config.height, 500);
  EXPECT_TRUE(record->config.vsync);
  EXPECT_EQ(record->config.width, 720) << "the command line must be read after the merge";
  // After the close the application lists no windows, although the platform still keeps its record
  // of the window.
  EXPECT_TRUE(openfl::Lib::application->windows().empty()) << "the window closed";
}

// main registers one entry point under the file name from the meta and reaches a process exit.
TEST_F(ApplicationMainCreate, MainRegistersTheEntryPointUnderTheFileName) {
  closeWindowWhen([] { return true; });
  ApplicationMain::main();
  EXPECT_EQ(lime::system::System::entryPoints().count("Vesk"), 1u);
  EXPECT_FALSE(exits.empty());
}

}  // namespace
}  // namespace vesk::test
