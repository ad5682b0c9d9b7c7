// The real program on the headless platform: no display needed, and it runs until
// told to end, as it does with a window.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <optional>
#include <string>

#include "support/Process.h"

namespace vesk::test {
namespace {

using namespace std::chrono_literals;

ProcessOptions headlessVesk(std::map<std::string, std::optional<std::string>> environment) {
  ProcessOptions options;
  options.program = VESK_EXECUTABLE;
  options.workingDirectory = VESK_ASSETS_DIR;  // the shipped data tree
  options.environment = std::move(environment);
  options.environment["DISPLAY"] = std::nullopt;
  options.environment["WAYLAND_DISPLAY"] = std::nullopt;
  return options;
}

TEST(VeskHeadless, RunsWithoutADisplayUntilASignalEndsItWithZero) {
  struct Case {
    std::optional<std::string> renderer;
    int signal;
  };
  for (const Case& each : {Case{std::nullopt, SIGTERM}, Case{"null", SIGINT}}) {
    SCOPED_TRACE(each.renderer.value_or("default renderer") + ", signal " + std::to_string(each.signal));
    Process vesk(headlessVesk({{"VESK_PLATFORM", "headless"}, {"VESK_RENDERER", each.renderer}}));
    // The preload finishes and the stage is handed over (its debug line, wherever it
    // stands in the file): the program is running.
    ASSERT_TRUE(vesk.waitForOutput(": [ApplicationMain.start]\n", 30s))
        << "stdout: " << vesk.standardOutput() << "\nstderr: " << vesk.standardError();
    EXPECT_FALSE(vesk.waitForExit(0ms)) << "it must keep running until told to end";
    vesk.signal(each.signal);
    auto status = vesk.waitForExit(30s);
    ASSERT_TRUE(status) << "the signal did not end it";
    EXPECT_EQ(*status, 0) << vesk.standardError();
  }
}

TEST(VeskHeadless, ABackendThatCannotBeHadEndsTheProcessWithMinusOneAndSaysWhy) {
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
    Process vesk(headlessVesk(each.environment));
    auto status = vesk.waitForExit(30s);
    ASSERT_TRUE(status) << "it kept running";
    EXPECT_EQ(*status, 255);
    EXPECT_EQ(vesk.standardError(), each.error + "\n");
  }
}

}  // namespace
}  // namespace vesk::test
