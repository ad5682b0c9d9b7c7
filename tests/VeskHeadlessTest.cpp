// The real program on the headless platform: no display needed, and it runs until
// told to end, as it does with a window.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/MovieTree.h"
#include "support/Process.h"

namespace vesk::test {
namespace {

using namespace std::chrono_literals;

ProcessOptions headlessVesk(const MovieTree& tree, std::map<std::string, std::optional<std::string>> environment) {
  ProcessOptions options;
  options.program = VESK_EXECUTABLE;
  options.workingDirectory = tree.path().string();
  options.environment = std::move(environment);
  options.environment["DISPLAY"] = std::nullopt;
  options.environment["WAYLAND_DISPLAY"] = std::nullopt;
  return options;
}

TEST(VeskHeadless, RunsWithoutADisplayUntilASignalEndsItWithZero) {
  MovieTree tree;
  struct Case {
    std::optional<std::string> renderer;
    int signal;
  };
  for (const Case& each : {Case{std::nullopt, SIGTERM}, Case{"null", SIGINT}}) {
    SCOPED_TRACE(each.renderer.value_or("default renderer") + ", signal " + std::to_string(each.signal));
    Process vesk(
        headlessVesk(tree, {{"VESK_PLATFORM", "headless"}, {"VESK_RENDERER", each.renderer}, {"VESK_AUDIO", "null"}}));
    // The preload finishes, the stage is handed over and the movie has loaded: the
    // program is running.
    ASSERT_TRUE(vesk.waitForOutput(": [SecneLoading_ok]\n", 30s))
        << "stdout: " << vesk.standardOutput() << "\nstderr: " << vesk.standardError();
    EXPECT_FALSE(vesk.waitForExit(0ms)) << "it must keep running until told to end";
    vesk.signal(each.signal);
    auto status = vesk.waitForExit(30s);
    ASSERT_TRUE(status) << "the signal did not end it";
    EXPECT_EQ(*status, 0) << vesk.standardError();
  }
}

TEST(VeskHeadless, ABackendThatCannotBeHadEndsTheProcessWithMinusOneAndSaysWhy) {
  MovieTree tree;
  struct Case {
    std::map<std::string, std::optional<std::string>> environment;
    std::string error;
  };
  const Case cases[] = {
      {{{"VESK_PLATFORM", "wayland"}}, "Unknown platform backend \"wayland\" in VESK_PLATFORM (known: sdl, headless)"},
      {{{"VESK_PLATFORM", "headless"}, {"VESK_RENDERER", "gl"}}, "The renderer backend \"gl\" cannot serve here"},
      {{{"VESK_PLATFORM", "headless"}, {"VESK_RENDERER", "vulkan"}},
       "Unknown renderer backend \"vulkan\" in VESK_RENDERER (known: gl, software, null)"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.error);
    Process vesk(headlessVesk(tree, each.environment));
    auto status = vesk.waitForExit(30s);
    ASSERT_TRUE(status) << "it kept running";
    EXPECT_EQ(*status, 255);
    EXPECT_EQ(vesk.standardError(), each.error + "\n");
  }
}

// Bad data trees: what the scene cannot be built without ends the process with -1
// and a text that names what is missing (on standard error without a display).
TEST(VeskHeadless, ATreeMissingWhatTheSceneNeedsEndsWithMinusOneNamingIt) {
  struct Case {
    std::vector<std::string> tree;
    std::string error;
  };
  const Case cases[] = {
      {{"--break-loading", "no-root"},
       "[openfl.utils.Assets] ERROR: There is no MovieClip asset with an ID of \"loading:\""},
      {{"--break-loading", "no-clip"}, "The loading screen's timeline has no clip at index 0"},
      {{"--break-loading", "clip-not-clip"}, "Invalid Cast"},
      {{"--break-loading", "no-inner"}, "The loading clip has no clip at index 0"},
      {{"--break-loading", "no-frame5"}, "The loading clip has no child at index 1 on frame 5"},
      {{"--break-loading", "no-frame8"}, "The loading clip has no child at index 2 on frame 8"},
      // A clip of 4 frames: frame 5 is out of reach, so the button's picture is
      // looked for on its last frame.
      {{"--break-loading", "no-frame5", "--loading-frames", "4"},
       "The loading clip has no child at index 1 on frame 4"},
      {{"--break-movie", "no-root"},
       "[openfl.utils.Assets] ERROR: There is no MovieClip asset with an ID of \"vesk:\""},
      {{"--break-fin", "unlisted"},
       "[lime.utils.Assets] ERROR: There is no IMAGE asset with an ID of \"data/fin.png\""},
      {{"--break-fin", "no-file"},
       "[lime.utils.Preloader] ERROR: Error loading asset \"data/fin.png\": Cannot read file \"./data/fin.png\""},
      {{"--clip-data", "{\"width\":800,\"height\":600,}\n{}"}, "Invalid char 125 at position 26"},
      {{"--clip-data", "{\"width\":800,\"height\":600}"}, "Invalid char 0 at position 0"},
      {{"--clip-data", "null\n{}"}, "Clip data line 1 is null"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.error);
    MovieTree tree(each.tree);
    Process vesk(headlessVesk(tree, {{"VESK_PLATFORM", "headless"}, {"VESK_AUDIO", "null"}}));
    auto status = vesk.waitForExit(30s);
    ASSERT_TRUE(status) << "it kept running; stdout: " << vesk.standardOutput();
    EXPECT_EQ(*status, 255);
    EXPECT_EQ(vesk.standardError(), each.error + "\n");
  }
}

// A movie that cannot be had leaves the loading screen waiting, with the load's
// debug line; the program runs on until it is told to end.
TEST(VeskHeadless, AMovieThatFailsToLoadLeavesTheLoadingScreenWaiting) {
  for (const char* broken : {"no-bundle", "unreadable"}) {
    SCOPED_TRACE(broken);
    MovieTree tree({"--break-movie", broken});
    Process vesk(headlessVesk(tree, {{"VESK_PLATFORM", "headless"}, {"VESK_AUDIO", "null"}}));
    ASSERT_TRUE(vesk.waitForOutput(": !!! AnimeError : null\n", 30s)) << vesk.standardError();
    // The waiting screen goes on writing its line each frame, on frame 1.
    const auto waited = [&] {
      const std::string out = vesk.standardOutput();
      return out.find(": current:1\n", out.find("AnimeError")) != std::string::npos;
    };
    for (auto deadline = std::chrono::steady_clock::now() + 30s;
         !waited() && std::chrono::steady_clock::now() < deadline;) {
      std::this_thread::sleep_for(10ms);  // polling another process's output
    }
    vesk.signal(SIGTERM);
    auto status = vesk.waitForExit(30s);
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, 0);
    const std::string out = vesk.standardOutput();
    EXPECT_EQ(out.find("[SecneLoading_ok]"), std::string::npos);
    EXPECT_EQ(out.find("loadingNext"), std::string::npos);
    EXPECT_TRUE(waited());
    EXPECT_EQ(out.find(": current:2\n"), std::string::npos);
  }
}

}  // namespace
}  // namespace vesk::test
