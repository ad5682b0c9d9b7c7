#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/RegistryFixtures.h"

namespace {

struct ToolRun {
  int status;
  std::string out;  // standard output and standard error
};

// Runs the real tool, bounded by timeout(1) so a hang ends it instead of the test.
ToolRun inspect(const std::string& arguments) {
  std::string command = "timeout 60 " + vesk::test::shellQuote(std::string(VESK_BINARY_DIR) + "/tools/vesk-inspect") +
                        " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "cannot start " + command};
  std::string out;
  std::array<char, 4096> buffer;
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  int status = pclose(pipe);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class VeskInspect : public registrytest::RegistryTest {
 protected:
  void SetUp() override {
    RegistryTest::SetUp();
    std::filesystem::create_directories(dir / "movie/lib");
    bundle = dir / "movie/lib/vesk.zip";
    vesk::test::runOrThrow(vesk::test::python() + " " +
                           vesk::test::shellQuote(std::string(VESK_TOOLS_DIR) + "/animate_fixture.py") + " " +
                           vesk::test::shellQuote(bundle));
  }
  std::string bundle;
};

TEST_F(VeskInspect, PrintsTheDisplayListAtAFrameOrAfterATime) {
  const std::string quoted = vesk::test::shellQuote(bundle);
  struct Case {
    std::string arguments;
    int status;
    std::vector<std::string> lines;  // each must appear as a whole line
  };
  const Case cases[] = {
      {quoted,
       0,
       {"MovieClip name=\"\" depth=- matrix=(1,0,0,1,0,0) color=(1,1,1,1,0,0,0,0) alpha=1 visible=true blend=normal "
        "filters=[] mask=none frame=1/10 label=start",
        "  Shape name=\"box\" depth=1 matrix=(1,0,0,1,10,0) color=(1,1,1,1,0,0,0,0) alpha=1 visible=true "
        "blend=normal filters=[] mask=none",
        "  MovieClip name=\"inner\" depth=3 matrix=(1,0,0,1,0,0) color=(1,1,1,1,0,0,0,0) alpha=1 visible=true "
        "blend=normal filters=[] mask=depth:2 frame=1/3 label=-"}},
      {quoted + " --frame 4",
       0,
       {"  Bitmap name=\"\" depth=5 matrix=(1,0,0,1,0,0) color=(1,1,1,0.5,0,0,0,0) alpha=0.5 visible=true "
        "blend=screen filters=[Blur(4,4,1)] mask=none",
        "    [up] MovieClip name=\"\" depth=- matrix=(1,0,0,1,0,0) color=(1,1,1,1,0,0,0,0) alpha=1 visible=true "
        "blend=normal filters=[] mask=none frame=1/1 label=-"}},
      // 10 frames a second: 250 ms are frames 2 and 3 for the root and its nested clip.
      {quoted + " --time 250",
       0,
       {"MovieClip name=\"\" depth=- matrix=(1,0,0,1,0,0) color=(1,1,1,1,0,0,0,0) alpha=1 visible=true blend=normal "
        "filters=[] mask=none frame=3/10 label=start",
        "    Shape name=\"box\" depth=1 matrix=(1,0,0,1,20,0) color=(1,1,1,1,0,0,0,0) alpha=1 visible=true "
        "blend=normal filters=[] mask=none"}},
      {vesk::test::shellQuote(dir / "movie") + " --symbol Inner --frame 2",
       0,
       {"MovieClip name=\"\" depth=- matrix=(1,0,0,1,0,0) color=(1,1,1,1,0,0,0,0) alpha=1 visible=true blend=normal "
        "filters=[] mask=none frame=2/3 label=-"}},
      {quoted + " --symbol Pic", 1, {"vesk-inspect: no sprite named \"Pic\""}},
      {vesk::test::shellQuote(dir / "none.zip"),
       1,
       {"vesk-inspect: There is no asset library with an ID of \"inspect\""}},
      {quoted + " --frame x", 2, {"vesk-inspect: --frame needs a whole number"}},
      {quoted + " --frame 2 --time 5", 2, {}},
      {"", 2, {}},
      {"--help", 0, {"usage: vesk-inspect PATH [--symbol NAME] [--frame N | --time MS]"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    ToolRun run = inspect(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.out;
    for (const auto& line : c.lines) EXPECT_NE(("\n" + run.out).find("\n" + line + "\n"), std::string::npos) << run.out;
  }
}

}  // namespace
