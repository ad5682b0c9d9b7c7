// The real program's preloading: without its data tree the preloader's error ends
// the process through the entry's fatal path, which shows the "Error" box and
// waits for its answer.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "support/Process.h"
#include "support/TempFolder.h"
#include "support/Xvfb.h"
// Xlib last: its macros (Bool, None) would break the headers above.
#include "display/XClient.h"

namespace vesk::test {
namespace {

using namespace std::chrono_literals;

// The fill of the box's button, as SDL's X11 message box draws it.
constexpr std::uint32_t kButtonFill = 0x696663;

TEST(VeskPreload, WithoutTheDataTreeTheFailedLoadEndsTheProcessWithMinusOne) {
  Xvfb server;
  XClient client(server.display());
  TempFolder empty("vesk-no-assets");
  ProcessOptions options;
  options.program = VESK_EXECUTABLE;
  options.workingDirectory = empty.path().string();
  options.environment = server.environment();
  // The sound device opens as the loop starts; a machine without one would have its
  // audio libraries complain on standard error, which this test reads.
  options.environment["VESK_AUDIO"] = "null";
  Process vesk(options);

  auto deadline = std::chrono::steady_clock::now() + 30s;
  auto box = client.waitForWindow("Error", deadline);
  ASSERT_TRUE(box) << "no \"Error\" box; stderr: " << vesk.standardError();
  EXPECT_EQ(client.title(*box), "Error");
  // The box waits for its answer; the text went into it, not to standard error.
  EXPECT_FALSE(vesk.waitForExit(0ms)) << "the process ended before the box was answered";
  EXPECT_EQ(vesk.standardError(), "");

  // Press OK as a person would: the pointer onto the button, and a click.
  auto button = client.waitForArea(*box, kButtonFill, deadline);
  ASSERT_TRUE(button) << "the box shows no button";
  auto [width, height] = client.size(*box);
  EXPECT_GT(button->y, height / 2) << "the button sits below the text";
  EXPECT_LT(button->width, width / 2);
  client.click(*box, button->x + button->width / 2, button->y + button->height / 2);

  auto status = vesk.waitForExit(30s);
  ASSERT_TRUE(status) << "Vesk kept running after the box was answered";
  EXPECT_EQ(*status, 255);
}

}  // namespace
}  // namespace vesk::test
