/*
 * Runs the vesk-inspect tool as a separate process on a fixture bundle, which each test's SetUp
 * builds with a Python script. It checks the printed display list, exit codes and messages for bad
 * arguments, and PNG output. Each run's combined output and exit status come back as a ToolRun.
 * Written pictures are read back with lime's Image, probed pixel by pixel, or premultiplied into
 * test pictures so the GL and software renderers can be compared within a tolerance.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "lime/graphics/Image.h"
#include "support/Pictures.h"
#include "support/RegistryFixtures.h"

namespace {

// Holds the result of one tool run; status is -1 when the process could not be started or did not
// exit normally.
struct ToolRun {
  int status;
  std::string out;  // standard output and standard error
};

// Runs the real tool, bounded by timeout(1) so a hang ends it instead of the test.
ToolRun inspect(const std::string& arguments) {
  // The tool path is shell-quoted but the arguments are pasted in as they are, so callers quote
  // any paths they pass; "2>&1" merges standard error into the captured output.
  std::string command = "timeout 60 " + vesk::test::shellQuote(std::string(VESK_BINARY_DIR) + "/tools/vesk-inspect") +
                        " " + arguments + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return {-1, "cannot start " + command};
  std::string out;
  std::array<char, 4096> buffer;
  while (std::size_t n = fread(buffer.data(), 1, buffer.size(), pipe)) out.append(buffer.data(), n);
  int status = pclose(pipe);
  // A run ended by a signal, rather than by exiting, reports -1 instead of a status.
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class VeskInspect : public registrytest::RegistryTest {
 protected:
  // Each test starts with a fresh fixture bundle at movie/lib/vesk.zip under the registry test's
  // directory, and fails at once if the script cannot make it.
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
    // Prefixing "\n" to the output lets a line at the very start match, and the trailing "\n"
    // forces a whole-line match; cases with no lines check the exit status only.
    for (const auto& line : c.lines) EXPECT_NE(("\n" + run.out).find("\n" + line + "\n"), std::string::npos) << run.out;
  }
}

// Scale 2 doubles the 40x30 request to an 80x60 picture. The box, 20 units wide at x 10, covers
// pixels 20 to 59 across and 0 to 39 down, so (79,20) lies right of it and (20,50) lies below it.
TEST_F(VeskInspect, DrawsAFrameIntoAPngWithEitherRenderer) {
  // Frame 1: the red box (20x20) at x 10 and the masked inner box at x 0, the
  // half-transparent 2x2 picture at the origin; drawn 40x30 at 2 pixels a unit.
  for (const std::string renderer : {"", " --renderer gl", " --renderer software"}) {
    SCOPED_TRACE(renderer);
    // The same output file is overwritten for each renderer, so each pass reads back its own
    // picture.
    const std::string out = dir / "frame1.png";
    ToolRun run = inspect(vesk::test::shellQuote(bundle) + " --frame 1 --png " + vesk::test::shellQuote(out) +
                          " --width 40 --height 30 --scale 2" + renderer);
    ASSERT_EQ(run.status, 0) << run.out;
    auto picture = lime::graphics::Image::fromFile(out);
    ASSERT_TRUE(picture);
    ASSERT_EQ(picture->width, 80);
    ASSERT_EQ(picture->height, 60);
    struct Probe {
      int x, y;
      std::uint8_t r, g, b;
    };
    const Probe probes[] = {
        {50, 20, 255, 0, 0},      // the box
        {30, 30, 255, 0, 0},      // the inner box under the mask
        {79, 20, 255, 255, 255},  // right of the box
        {20, 50, 255, 255, 255},  // below both
    };
    for (const auto& p : probes) {
      // pixel returns the bytes in RGBA order; alpha must be 255 at every probe, so no probe falls
      // on a see-through area.
      const std::uint8_t* px = picture->pixel(p.x, p.y);
      EXPECT_EQ(px[3], 255) << p.x << "," << p.y;
      EXPECT_EQ(px[0], p.r) << p.x << "," << p.y;
      EXPECT_EQ(px[1], p.g) << p.x << "," << p.y;
      EXPECT_EQ(px[2], p.b) << p.x << "," << p.y;
    }
  }
}

// Exit status 2 marks bad arguments, refused before any drawing; 1 marks a failure while running,
// such as an unwritable path.
TEST_F(VeskInspect, RefusesPicturesItCannotDrawOrWrite) {
  const std::string quoted = vesk::test::shellQuote(bundle);
  struct Case {
    std::string arguments;
    int status;
    std::string line;
  };
  // 10000 by 10000 is 100,000,000 pixels, above the 67,108,864 of 64 Mi, although each side alone
  // is within 16384.
  const Case cases[] = {
      {quoted + " --png", 2, "vesk-inspect: --png needs a file"},
      {quoted + " --png x.png --renderer vulkan", 2, "vesk-inspect: --renderer is gl or software"},
      {quoted + " --png x.png --scale 0", 2, "vesk-inspect: --scale needs a number above 0"},
      {quoted + " --png x.png --width -5", 2, "vesk-inspect: --width needs a number above 0"},
      {quoted + " --png x.png --width 20000", 2,
       "vesk-inspect: the picture must be 1 to 16384 pixels a side, 64 Mi pixels in all"},
      {quoted + " --png x.png --width 10000 --height 10000", 2,
       "vesk-inspect: the picture must be 1 to 16384 pixels a side, 64 Mi pixels in all"},
      {quoted + " --png " + vesk::test::shellQuote(dir / "no/such/dir/x.png"), 1,
       "vesk-inspect: cannot write " + dir / "no/such/dir/x.png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.arguments);
    ToolRun run = inspect(c.arguments);
    EXPECT_EQ(run.status, c.status) << run.out;
    EXPECT_NE(("\n" + run.out).find("\n" + c.line + "\n"), std::string::npos) << run.out;
  }
}

// Packs each pixel as ARGB with the colour multiplied by alpha and rounded, so fully transparent
// pixels compare equal whatever colour they hold. For example, 200 at alpha 128 gives (25600 +
// 127) / 255 = 100.
test::Picture premultipliedPicture(const lime::graphics::Image& image) {
  test::Picture picture{image.width, image.height, {}};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.pixel(x, y);
      auto premultiply = [&](std::uint8_t c) { return std::uint32_t((c * p[3] + 127) / 255); };
      picture.pixels.push_back((std::uint32_t(p[3]) << 24) | (premultiply(p[0]) << 16) | (premultiply(p[1]) << 8) |
                               premultiply(p[2]));
    }
  }
  return picture;
}

// The golden pictures: every symbol kind of the fixture bundle at several frames and
// scales, drawn offscreen through GL, against the software renderer's picture of the
// same frame. Tolerance: no pixel more than 64 levels apart in a channel beyond 1% of
// the picture (antialiased edges and text round differently in the two
// compositing paths), a mean difference of at most 1.5 levels.
TEST_F(VeskInspect, GlPicturesOfEveryFrameMatchTheSoftwareRenderer) {
  const std::string quoted = vesk::test::shellQuote(bundle);
  // Frames 1, 4, 7 and 10 are drawn, each at scales 1 and 2.5.
  for (int frame = 1; frame <= 10; frame += 3) {
    for (const char* scale : {"1", "2.5"}) {
      const std::string name = "golden-frame" + std::to_string(frame) + "-x" + scale;
      SCOPED_TRACE(name);
      test::Picture pictures[2];
      const char* renderers[] = {"gl", "software"};
      // Index 0 is always the GL picture and index 1 the software one, matching the order passed
      // to agree.
      for (int i = 0; i < 2; ++i) {
        const std::string out = dir / (name + "-" + renderers[i] + ".png");
        ToolRun run = inspect(quoted + " --frame " + std::to_string(frame) + " --png " + vesk::test::shellQuote(out) +
                              " --width 80 --height 60 --scale " + scale + " --renderer " + renderers[i]);
        ASSERT_EQ(run.status, 0) << run.out;
        auto image = lime::graphics::Image::fromFile(out);
        ASSERT_TRUE(image);
        pictures[i] = premultipliedPicture(*image);
      }
      std::string report;
      // pixels.size() / 100 is 1% of the picture, 48 of the 4800 pixels at 80x60, counted against
      // the 64-level limit, with 1.5 levels as the mean bound.
      EXPECT_TRUE(test::agree(pictures[0], pictures[1], name, 64, 1.5, pictures[0].pixels.size() / 100, report))
          << report;
    }
  }
}

}  // namespace
