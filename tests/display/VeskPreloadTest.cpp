// The real program's preloading: without its data tree the preloader's error ends
// the process through the entry's fatal path.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "support/Process.h"
#include "support/TempFolder.h"
#include "support/Xvfb.h"

namespace vesk::test {
namespace {

TEST(VeskPreload, WithoutTheDataTreeTheFailedLoadEndsTheProcessWithMinusOne) {
  Xvfb server;
  TempFolder empty("vesk-no-assets");
  ProcessOptions options;
  options.program = VESK_EXECUTABLE;
  options.workingDirectory = empty.path().string();
  options.environment = server.environment();
  Process vesk(options);
  auto status = vesk.waitForExit(std::chrono::seconds(30));
  ASSERT_TRUE(status) << "Vesk kept running without its data tree";
  EXPECT_EQ(*status, 255);
  // Both loads run at once; whichever fails first ends the process.
  const std::string& error = vesk.standardError();
  bool loading = error.find("[lime.utils.Preloader] ERROR: There is no asset library with an ID of \"loading\"") !=
                 std::string::npos;
  bool manifest = error.find("[lime.utils.Preloader] ERROR: There is no asset library with an ID of \"default\"") !=
                  std::string::npos;
  EXPECT_TRUE(loading || manifest) << error;
}

}  // namespace
}  // namespace vesk::test
