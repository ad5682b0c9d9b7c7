// The real program on a private X server: its window, its picture, its close and
// its exit codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <thread>

#include "display/XClient.h"
#include "support/MovieTree.h"
#include "support/Process.h"
#include "support/Xvfb.h"

namespace vesk::test {
namespace {

using namespace std::chrono_literals;

constexpr auto kBound = std::chrono::seconds(30);

class VeskOnXvfb : public ::testing::Test {
 protected:
  void SetUp() override {
    server_ = std::make_unique<Xvfb>();
    client_ = std::make_unique<XClient>(server_->display());
  }

  std::unique_ptr<Process> startVesk(std::vector<std::string> arguments) {
    ProcessOptions options;
    options.program = VESK_EXECUTABLE;
    options.arguments = std::move(arguments);
    options.workingDirectory = tree_.path().string();
    options.environment = server_->environment();
    options.environment["VESK_AUDIO"] = "null";
    return std::make_unique<Process>(options);
  }

  // Finds the window, checks what it shows, closes it and expects exit code 0.
  void expectWindowThenClose(Process& vesk, int width, int height) {
    auto deadline = std::chrono::steady_clock::now() + kBound;
    auto window = client_->waitForWindowOf(vesk.pid(), deadline);
    ASSERT_TRUE(window) << "no window of the Vesk process; stderr: " << vesk.standardError();
    EXPECT_EQ(client_->title(*window), "Vesk");
    // The scene's resize reaches the server a moment after the window maps.
    while (client_->size(*window) != std::make_pair(width, height) && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(client_->size(*window), std::make_pair(width, height));
    // The white background shows where the scene draws nothing (the bottom-right
    // corner of the loading screen at rest), and the scene draws.
    bool drawn = false;
    XClient::Picture picture;
    while (!drawn && std::chrono::steady_clock::now() < deadline) {
      picture = client_->capture(*window);
      drawn = picture.at(picture.width - 1, picture.height - 1) == 0xFFFFFF &&
              std::any_of(picture.pixels.begin(), picture.pixels.end(), [](auto pixel) { return pixel != 0xFFFFFF; });
      if (!drawn) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_TRUE(drawn) << "the window shows no scene on its white background: the corner is " << std::hex
                       << picture.at(picture.width - 1, picture.height - 1) << std::dec << ", "
                       << std::count_if(picture.pixels.begin(), picture.pixels.end(),
                                        [](auto pixel) { return pixel != 0xFFFFFF; })
                       << " pixels are not white; stdout:\n"
                       << vesk.standardOutput() << "\nstderr:\n"
                       << vesk.standardError();

    client_->requestClose(*window);
    auto status = vesk.waitForExit(kBound);
    ASSERT_TRUE(status) << "Vesk did not exit after the close request";
    EXPECT_EQ(*status, 0) << vesk.standardError();
  }

  MovieTree tree_;
  std::unique_ptr<Xvfb> server_;
  std::unique_ptr<XClient> client_;
};

TEST_F(VeskOnXvfb, OpensAWhiteWindowOfEightHundredBySixHundredShowsTheSceneAndExitsZeroOnClose) {
  auto vesk = startVesk({});
  expectWindowThenClose(*vesk, 800, 600);
}

// The window opens as the options say; once the scene has read the movie's design
// size it takes that size, so the options that last are those of place and kind.
TEST_F(VeskOnXvfb, WindowOptionsPlaceTheWindowAndTheSceneSizesIt) {
  auto vesk = startVesk({"--window-width=1024", "--window-x=37", "--window-y=21"});
  ASSERT_TRUE(vesk->waitForOutput(": [Resize]\n", kBound)) << vesk->standardError();
  auto window = client_->waitForWindowOf(vesk->pid(), std::chrono::steady_clock::now() + kBound);
  ASSERT_TRUE(window);
  EXPECT_EQ(client_->position(*window), std::make_pair(37, 21));
  expectWindowThenClose(*vesk, 800, 600);
}

TEST(VeskWithoutDisplay, EndsWithMinusOneAndTheErrorOnStandardError) {
  ProcessOptions options;
  options.program = VESK_EXECUTABLE;
  options.workingDirectory = VESK_ASSETS_DIR;  // the shipped data tree
  options.environment = {
      {"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"SDL_VIDEODRIVER", std::nullopt}};
  Process vesk(options);
  auto status = vesk.waitForExit(kBound);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 255);
  EXPECT_NE(vesk.standardError().find("Could not initialize SDL video"), std::string::npos) << vesk.standardError();
}

TEST(VeskExecutable, ExportsTheHybridGraphicsFlags) {
  std::string command = std::string("nm -D --defined-only '") + VESK_EXECUTABLE + "'";
  std::FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string symbols;
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe)) symbols.append(buffer, got);
  EXPECT_EQ(pclose(pipe), 0);
  EXPECT_NE(symbols.find(" NvOptimusEnablement\n"), std::string::npos);
  EXPECT_NE(symbols.find(" AmdPowerXpressRequestHighPerformance\n"), std::string::npos);
}

}  // namespace
}  // namespace vesk::test
