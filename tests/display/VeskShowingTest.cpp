// One showing of a movie by the real program on a private X server: real clicks,
// screenshots compared with the same frames drawn offscreen by vesk-inspect, the
// window resized by the server, and the sound captured through OpenAL Soft's wave
// writer.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "lime/graphics/Image.h"
#include "support/MediaFixtures.h"
#include "support/MovieTree.h"
#include "support/Process.h"
#include "support/Xvfb.h"
// Xlib last: its macros (Bool, None) would break the headers above.
#include "display/XClient.h"

namespace vesk::test {
namespace {

using namespace std::chrono_literals;
using Picture = XClient::Picture;
using Clock = std::chrono::steady_clock;

constexpr auto kBound = 30s;

// Screenshots and offscreen pictures come from the same software rasteriser and
// should agree but for rounding: a pixel counts as different when a channel is off
// by more than 8 of 255, and a picture matches when at most 0.5% of its pixels do.
constexpr int kChannelTolerance = 8;
constexpr double kPixelShareTolerance = 0.005;

// The share of pixels that differ by more than the channel tolerance; 1 when the
// sizes differ.
double mismatch(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return 1;
  std::size_t off = 0;
  for (std::size_t i = 0; i < a.pixels.size(); ++i) {
    for (int shift : {0, 8, 16}) {
      const int p = int(a.pixels[i] >> shift & 0xFF);
      const int q = int(b.pixels[i] >> shift & 0xFF);
      if (std::abs(p - q) > kChannelTolerance) {
        ++off;
        break;
      }
    }
  }
  return double(off) / double(a.pixels.size());
}

Picture fromImage(const lime::graphics::Image& image) {
  Picture picture{image.width, image.height, {}};
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      const std::uint8_t* p = image.pixel(x, y);
      // Over white, as the window's background.
      auto over = [&](int c) { return std::uint32_t((p[c] * p[3] + 255 * (255 - p[3])) / 255); };
      picture.pixels.push_back(over(0) << 16 | over(1) << 8 | over(2));
    }
  }
  return picture;
}

// Frame `frame` of the movie folder's movie (or another bundle), drawn offscreen:
// the area of width x height from the origin, `scale` pixels a unit.
Picture offscreen(const std::string& bundle, int frame, int width, int height, double scale = 1) {
  TempFolder out("vesk-inspect");
  ProcessOptions options;
  options.program = VESK_INSPECT;
  options.arguments = {bundle,
                       "--frame",
                       std::to_string(frame),
                       "--png",
                       out.path("f.png"),
                       "--width",
                       std::to_string(width),
                       "--height",
                       std::to_string(height),
                       "--scale",
                       std::to_string(scale)};
  Process inspect(options);
  auto status = inspect.waitForExit(kBound);
  if (status != 0) throw std::runtime_error("vesk-inspect failed: " + inspect.standardError());
  return fromImage(*lime::graphics::Image::fromFile(out.path("f.png")));
}

// With VESK_TEST_PICTURES set to a folder, the pictures compared are written there
// as PNG files, to be looked at.
void keep(const std::string& name, const Picture& picture) {
  const char* folder = std::getenv("VESK_TEST_PICTURES");
  if (!folder) return;
  std::vector<std::uint8_t> rgba;
  for (std::uint32_t pixel : picture.pixels) {
    rgba.insert(rgba.end(), {std::uint8_t(pixel >> 16), std::uint8_t(pixel >> 8), std::uint8_t(pixel), 255});
  }
  const auto png = testsupport::makeRgbaPng(std::uint32_t(picture.width), std::uint32_t(picture.height), rgba);
  std::ofstream(std::string(folder) + "/" + name + ".png", std::ios::binary)
      .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
}

// `inner` placed at (x, y) on a white picture of width x height.
Picture placed(const Picture& inner, int x, int y, int width, int height) {
  Picture picture{width, height, std::vector<std::uint32_t>(std::size_t(width) * std::size_t(height), 0xFFFFFF)};
  for (int j = 0; j < inner.height; ++j) {
    for (int i = 0; i < inner.width; ++i) {
      if (x + i < 0 || x + i >= width || y + j < 0 || y + j >= height) continue;
      picture.pixels[std::size_t(y + j) * std::size_t(width) + std::size_t(x + i)] = inner.at(i, j);
    }
  }
  return picture;
}

// `top` drawn over `picture` at (x, y), with its own alpha.
void drawOver(Picture& picture, const lime::graphics::Image& top, int x, int y) {
  for (int j = 0; j < top.height; ++j) {
    for (int i = 0; i < top.width; ++i) {
      const std::uint8_t* p = top.pixel(i, j);
      std::uint32_t& under = picture.pixels[std::size_t(y + j) * std::size_t(picture.width) + std::size_t(x + i)];
      std::uint32_t mixed = 0;
      for (int c = 0; c < 3; ++c) {
        const int below = int(under >> (16 - 8 * c) & 0xFF);
        mixed |= std::uint32_t((p[c] * p[3] + below * (255 - p[3])) / 255) << (16 - 8 * c);
      }
      under = mixed;
    }
  }
}

// A sound file as OpenAL Soft's wave writer leaves it, folded to one channel. The
// writer fixes its sizes only when the device closes, which a process that ends
// at once never does, so the data runs to the end of the file.
struct Wave {
  int rate = 0;
  std::vector<double> samples;
};

Wave readWave(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  auto u16 = [&](std::size_t at) { return std::uint16_t(std::uint8_t(bytes[at]) | std::uint8_t(bytes[at + 1]) << 8); };
  auto u32 = [&](std::size_t at) { return std::uint32_t(u16(at) | std::uint32_t(u16(at + 2)) << 16); };
  if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0) throw std::runtime_error("not a wave file");
  Wave wave;
  int format = 0, channels = 0, bits = 0;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string id(bytes.data() + at, 4);
    const std::size_t size = u32(at + 4);
    if (id == "fmt ") {
      format = u16(at + 8);
      channels = u16(at + 10);
      wave.rate = int(u32(at + 12));
      bits = u16(at + 22);
      if (format == 0xFFFE) format = u16(at + 32);  // the extensible form names its sub-format
    } else if (id == "data") {
      const std::size_t frame = std::size_t(channels) * std::size_t(bits / 8);
      for (std::size_t f = at + 8; f + frame <= bytes.size(); f += frame) {
        double sum = 0;
        for (int c = 0; c < channels; ++c) {
          const std::size_t s = f + std::size_t(c) * std::size_t(bits / 8);
          if (format == 3 && bits == 32) {
            float value;
            std::memcpy(&value, bytes.data() + s, 4);
            sum += value;
          } else if (format == 1 && bits == 16) {
            sum += std::int16_t(u16(s)) / 32768.0;
          } else {
            throw std::runtime_error("unexpected wave format " + std::to_string(format) + "/" + std::to_string(bits));
          }
        }
        wave.samples.push_back(sum / channels);
      }
      break;
    }
    at += 8 + size + (size & 1);
  }
  return wave;
}

// The power of one frequency in windows of 20 ms, a window every 5 ms (Goertzel,
// Hann-weighted).
constexpr double kHopMs = 5;
std::vector<double> tonePower(const Wave& wave, double frequency) {
  const std::size_t length = std::size_t(wave.rate / 50);
  const std::size_t hop = std::size_t(wave.rate * kHopMs / 1000);
  const double coefficient = 2 * std::cos(2 * std::numbers::pi * frequency / wave.rate);
  std::vector<double> power;
  for (std::size_t start = 0; start + length <= wave.samples.size(); start += hop) {
    double s1 = 0, s2 = 0;
    for (std::size_t i = 0; i < length; ++i) {
      const double hann = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * double(i) / double(length));
      const double s0 = wave.samples[start + i] * hann + coefficient * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    power.push_back(s1 * s1 + s2 * s2 - coefficient * s1 * s2);
  }
  return power;
}

// The times (ms) at which the tone rises above a quarter of its loudest, after at
// least 100 ms below it (or at the very start).
std::vector<double> onsets(const std::vector<double>& power) {
  const double peak = *std::max_element(power.begin(), power.end());
  std::vector<double> times;
  double quietSince = -100;  // a file may open with the tone
  bool sounding = false;
  for (std::size_t i = 0; i < power.size(); ++i) {
    const double t = double(i) * kHopMs;
    if (power[i] > peak / 4) {
      if (!sounding && t - quietSince >= 100) times.push_back(t);
      sounding = true;
    } else {
      if (sounding) quietSince = t;
      sounding = false;
    }
  }
  return times;
}

// The messages of the program's debug lines ("file:line: message"), in order.
std::vector<std::string> messages(const std::string& out) {
  std::vector<std::string> texts;
  for (std::size_t at = 0; at < out.size();) {
    const std::size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    at = end == std::string::npos ? out.size() : end + 1;
    const std::size_t message = line.find(": ", line.find(':') + 1);
    if (message != std::string::npos) texts.push_back(line.substr(message + 2));
  }
  return texts;
}

class VeskShowing : public ::testing::Test {
 protected:
  std::unique_ptr<Process> start(const TempFolder& tree) {
    tree.write("alsoft.conf", "[general]\ndrivers=wave\n[wave]\nfile=" + tree.path("out.wav") + "\n");
    ProcessOptions options;
    options.program = VESK_EXECUTABLE;
    options.workingDirectory = tree.path().string();
    options.environment = server_.environment();
    options.environment["VESK_AUDIO"] = "openal";
    options.environment["ALSOFT_CONF"] = tree.path("alsoft.conf");
    auto vesk = std::make_unique<Process>(options);
    auto window = client_.waitForWindowOf(vesk->pid(), Clock::now() + kBound);
    if (!window) throw std::runtime_error("no window; stderr: " + vesk->standardError());
    window_ = *window;
    return vesk;
  }

  // Waits until the window shows `expected`; the last mismatch otherwise.
  double waitForPicture(const Picture& expected, const std::string& name) {
    const auto deadline = Clock::now() + kBound;
    double last = 1;
    Picture shown;
    while (Clock::now() < deadline) {
      shown = client_.capture(window_);
      last = mismatch(shown, expected);
      if (last <= kPixelShareTolerance) break;
      std::this_thread::sleep_for(20ms);  // nothing announces a drawn frame
    }
    keep(name + "-window", shown);
    keep(name + "-offscreen", expected);
    return last;
  }

  void playThrough(Process& vesk);

  static bool waitForCount(Process& vesk, const std::string& line, std::size_t count) {
    const auto deadline = Clock::now() + kBound;
    for (;;) {
      const std::string out = vesk.standardOutput();
      std::size_t seen = 0;
      for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++seen;
      if (seen >= count) return true;
      if (Clock::now() >= deadline || !vesk.running()) return false;
      std::this_thread::sleep_for(10ms);  // polling another process's output
    }
  }

  // Clicks near the window's centre, a pixel further each time: xdotool waits for
  // the pointer to move, which it never does when it is already there.
  void click() {
    auto [width, height] = client_.size(window_);
    ++clicks_;
    client_.click(window_, width / 2 + clicks_ % 16, height / 2);
  }

  Xvfb server_;
  XClient client_{server_.display()};
  ::Window window_ = 0;
  int clicks_ = 0;
};

// 20 frames at 10 a second; "stop" on 6, "play" on 8; the music from frame 1, the
// effects at frames 4 and 6.
const std::vector<std::string> kMovie = {"--label", "6=stop", "--label", "8=play"};

// One showing through clicks, resizes while it waits on "stop", the end with the
// whole fade, a replay up to its second effect, and the window's close.
void VeskShowing::playThrough(Process& vesk) {
  // The loading screen at rest means the start button is up.
  ASSERT_TRUE(vesk.waitForOutput(": loadingStop\n", kBound)) << vesk.standardError();
  click();
  // The effect of frame 6 runs as the movie enters it; the stop follows on the next
  // window frame.
  ASSERT_TRUE(vesk.waitForOutput(": [fSePlay]vesk[1](6)\n", kBound)) << vesk.standardOutput();
  std::this_thread::sleep_for(200ms);
  std::size_t resizes = 1;  // the hand-over's
  for (auto [width, height] : {std::pair{1000, 600}, std::pair{600, 800}, std::pair{800, 600}}) {
    ASSERT_TRUE(client_.resize(window_, width, height, Clock::now() + kBound));
    EXPECT_TRUE(waitForCount(vesk, ": [Resize]\n", ++resizes)) << width << "x" << height;
  }
  // Two steps: to 7, then to "play" on 8, and on to the end and the whole fade.
  click();
  click();
  ASSERT_TRUE(vesk.waitForOutput(": myFin start\n", kBound)) << vesk.standardOutput();
  EXPECT_TRUE(waitForCount(vesk, ": updateAnimation\n", 10));
  click();
  ASSERT_TRUE(waitForCount(vesk, ": [fSePlay]vesk[1](6)\n", 2)) << vesk.standardOutput();
  std::this_thread::sleep_for(400ms);  // the effect's sound reaches the writer

  client_.requestClose(window_);
  auto status = vesk.waitForExit(kBound);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0) << vesk.standardError();
}

TEST_F(VeskShowing, ClicksPlayTheMovieThroughStopsToItsEndAndAReplay) {
  MovieTree tree(kMovie);
  auto vesk = start(tree);
  playThrough(*vesk);
  const std::string out = vesk->standardOutput();
  std::vector<std::string> scene;
  for (const std::string& text : messages(out)) {
    // The scene's own lines from the first click; the screens' frame-by-frame lines
    // are the headless tests' to check.
    if (text.starts_with("current:") || text == "updateAnimation" || text == "[Resize]") continue;
    if (!scene.empty() || text.starts_with("[stageClick]")) scene.push_back(text);
  }
  EXPECT_EQ(scene, (std::vector<std::string>{"[stageClick]LOADING_OK", "[SecneMovieStart]", "[fSoundPlay]",
                                             "[fSePlay]vesk[0](4)", "[fSePlay]vesk[1](6)", "[stageClick]STOP",
                                             "[stageClick]STOP", "loopF:-1", "myFin start", "[myFin][start]",
                                             "[stageClick]END", "[SecenInit]", "[myFin][stop]", "[SecneMovieStart]",
                                             "[fSoundPlay]", "[fSePlay]vesk[0](4)", "[fSePlay]vesk[1](6)"}));
}

// The shipped movie from a copy of assets/: its stop waits for a click, its end
// loops back with the finish picture, a click replays it, the close ends it with 0.
TEST_F(VeskShowing, TheShippedMoviePlaysFromACopyOfAssets) {
  TempFolder tree("vesk-assets");
  std::filesystem::copy(VESK_ASSETS_DIR, tree.path(), std::filesystem::copy_options::recursive);
  auto vesk = start(tree);
  ASSERT_TRUE(vesk->waitForOutput(": loadingStop\n", kBound)) << vesk->standardError();
  click();
  // Frame 96 holds "stop" and an effect; the stop follows on the next window frame,
  // which a loaded machine may hold back: a click before it is one while the movie
  // plays, taken and ignored, so the click is repeated until it meets the stop. A
  // frame held back long enough passes a label over (the movie plays on without
  // stopping), or the end's frame (it plays again from frame 1 and stops on 96 again:
  // clicked through once more).
  auto seen = [&](const std::string& line) {
    const std::string out = vesk->standardOutput();
    std::size_t count = 0;
    for (std::size_t at = out.find(line); at != std::string::npos; at = out.find(line, at + 1)) ++count;
    return count;
  };
  bool stopped = false;
  for (std::size_t round = 1; seen(": myFin start\n") == 0; ++round) {
    ASSERT_LE(round, 3u) << "the end is never reached; stdout: " << vesk->standardOutput();
    ASSERT_TRUE(waitForCount(*vesk, ": [fSePlay]vesk[1](96)\n", round)) << vesk->standardOutput();
    // A click whose press and release land on different objects (the start button
    // shown between them) is no click: it is made again.
    const auto clicking = Clock::now() + kBound;
    for (bool met = false; !met && seen(": myFin start\n") == 0;) {
      ASSERT_LT(Clock::now(), clicking) << "no click met the stop; stdout: " << vesk->standardOutput();
      std::this_thread::sleep_for(100ms);  // a window frame or so; nothing announces the stop
      const std::size_t clicks = seen(": [stageClick]");
      click();  // to 97, "play"
      const auto taken = Clock::now() + 2s;
      while (seen(": [stageClick]") == clicks && Clock::now() < taken) {
        std::this_thread::sleep_for(10ms);  // polling another process's output
      }
      if (seen(": [stageClick]") == clicks) continue;
      const std::vector<std::string> lines = messages(vesk->standardOutput());
      met = std::find(lines.rbegin(), lines.rend(), "[stageClick]STOP") <
            std::find(lines.rbegin(), lines.rend(), "[stageClick]MOVIE");
      stopped = stopped || met;
    }
    // On to the end, or round again to 96.
    const auto deadline = Clock::now() + kBound;
    while (seen(": myFin start\n") == 0 && seen(": [fSePlay]vesk[1](96)\n") == round && Clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);  // polling another process's output
    }
  }
  EXPECT_TRUE(waitForCount(*vesk, ": updateAnimation\n", 10));
  click();
  ASSERT_TRUE(vesk->waitForOutput(": [stageClick]END\n", kBound));
  client_.requestClose(window_);
  auto status = vesk->waitForExit(kBound);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0) << vesk->standardError();

  // A loaded machine may hold a window frame back long enough for the movie to pass
  // a frame over (its label then goes unseen, its script still runs), so the lines
  // are checked in order with others allowed between them.
  std::vector<std::string> expected{"[stageClick]LOADING_OK", "[SecneMovieStart]", "[fSoundPlay]",
                                    "[fSePlay]vesk[0](31)",   "[fSoundPlay]",      "[fSePlay]vesk[1](96)",
                                    "[stageClick]STOP",       "[fSoundPlay]",      "[fSePlay]vesk[2](161)",
                                    "[fSePlay]vesk[3](181)",  "myFin start",       "[myFin][start]",
                                    "[stageClick]END",        "[SecenInit]",       "[SecneMovieStart]"};
  if (!stopped) std::erase(expected, std::string("[stageClick]STOP"));
  const std::vector<std::string> lines = messages(vesk->standardOutput());
  auto at = lines.begin();
  for (const std::string& line : expected) {
    at = std::find(at, lines.end(), line);
    ASSERT_NE(at, lines.end()) << "no " << line << " in its place; stdout: " << vesk->standardOutput();
  }
}

// The sound as the device got it: OpenAL Soft's wave writer mixes 1024-frame
// periods, longer than the 10 ms the player asks for.
TEST_F(VeskShowing, TheSoundStartsAtTheFramesTheClipDataNamesAndAReplayHasItsMusic) {
  MovieTree tree(kMovie);
  auto vesk = start(tree);
  playThrough(*vesk);
  const Wave wave = readWave(tree.path("out.wav"));
  ASSERT_GT(wave.rate, 0);
  const auto music = tonePower(wave, 440);
  const auto musicStarts = onsets(music);
  const auto effect0 = onsets(tonePower(wave, 1000));
  const auto effect1 = onsets(tonePower(wave, 1600));
  auto listed = [](const std::vector<double>& times) {
    std::string text;
    for (double t : times) text += std::to_string(int(t)) + " ";
    return text;
  };
  SCOPED_TRACE("music starts at " + listed(musicStarts) + "ms, effect 0 at " + listed(effect0) + "ms, effect 1 at " +
               listed(effect1) + "ms; " + std::to_string(wave.samples.size() / std::size_t(wave.rate)) + " s");
  ASSERT_FALSE(musicStarts.empty()) << "no music";
  ASSERT_EQ(effect0.size(), 2u) << "effect 0 plays once a showing";
  ASSERT_EQ(effect1.size(), 2u) << "effect 1 plays once a showing";
  // Frame index k starts k tenths of a second after frame 1, give or take a window
  // frame or two; on a loaded machine the movie catches up on held-back frames, so
  // 150 ms either way. The first sound also waits for the device to open, by some
  // hundreds of milliseconds under load: the music only has to come before the first
  // effect.
  constexpr double kFrameSlackMs = 150;
  EXPECT_LT(musicStarts.front(), effect0[0]);
  EXPECT_NEAR(effect1[0] - effect0[0], 200, kFrameSlackMs);
  EXPECT_NEAR(effect1[1] - effect0[1], 200, kFrameSlackMs);
  // The replay has its music: it sounds from its frame 1 (300 ms before its first
  // effect) on. A starved device thread may leave a short gap, so 80% of the windows
  // must hold it; two copies beating against each other, or a device that plays only
  // part of each period, stay below a quarter for nearly half of them.
  const double peak = *std::max_element(music.begin(), music.end());
  std::size_t windows = 0, sounding = 0;
  for (double t = effect0[1] - 250; t < effect1[1]; t += kHopMs, ++windows) {
    if (music[std::size_t(t / kHopMs)] > peak / 4) ++sounding;
  }
  EXPECT_GE(double(sounding), 0.8 * double(windows))
      << "the replay's music is missing from " << windows - sounding << " of " << windows << " windows";
}

TEST_F(VeskShowing, ScreenshotsMatchTheSameFramesDrawnOffscreen) {
  MovieTree tree(kMovie);
  auto vesk = start(tree);
  const std::string movie = tree.path().string();
  auto frame = [&](int n) { return offscreen(movie, n, 800, 600); };
  ASSERT_TRUE(vesk->waitForOutput(": loadingStop\n", kBound)) << vesk->standardError();

  // Drawn before the click: the frames come quicker than vesk-inspect draws them.
  std::vector<Picture> opening;
  for (int n = 1; n <= 10; ++n) opening.push_back(frame(n));
  click();
  ASSERT_TRUE(vesk->waitForOutput(": [SecneMovieStart]\n", kBound));
  // The first frames last 100 ms each: once the window has drawn since the click it
  // shows one of the first second's, unless the machine holds its frames back longer
  // (a sanitizer build on a busy machine may).
  const auto deadline = Clock::now() + kBound;
  double onFirst = 1;
  Picture shown;
  while (onFirst > kPixelShareTolerance && Clock::now() < deadline) {
    shown = client_.capture(window_);
    for (const Picture& each : opening) onFirst = std::min(onFirst, mismatch(shown, each));
  }
  keep("first-window", shown);
  keep("first-offscreen", opening.front());
  EXPECT_LE(onFirst, kPixelShareTolerance);

  // It waits on "stop", scaled and centred as the window changes.
  const Picture stopped = frame(6);
  EXPECT_LE(waitForPicture(stopped, "stop"), kPixelShareTolerance) << "not on the stop frame";
  struct Size {
    int width, height;
    Picture expected;
  };
  const Size sizes[] = {{1000, 600, placed(stopped, 100, 0, 1000, 600)},
                        {600, 800, placed(offscreen(movie, 6, 800, 600, 0.75), 0, 175, 600, 800)},
                        {800, 600, stopped}};
  for (const Size& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + "x" + std::to_string(size.height));
    ASSERT_TRUE(client_.resize(window_, size.width, size.height, Clock::now() + kBound));
    EXPECT_LE(waitForPicture(size.expected, "stop-" + std::to_string(size.width) + "x" + std::to_string(size.height)),
              kPixelShareTolerance);
  }

  // On to the end: its second-to-last frame with the finish picture faded in.
  click();
  click();
  ASSERT_TRUE(vesk->waitForOutput(": myFin start\n", kBound));
  Picture end = frame(19);
  auto fin = lime::graphics::Image::fromFile(tree.path("data/fin.png"));
  drawOver(end, *fin, 800 - fin->width, 600 - fin->height);
  EXPECT_LE(waitForPicture(end, "end"), kPixelShareTolerance);

  client_.requestClose(window_);
  auto status = vesk->waitForExit(kBound);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
}

// When the movie cannot be had the loading screen stays, on its first frame.
TEST_F(VeskShowing, TheLoadingScreenWaitsWhenTheMovieCannotLoad) {
  MovieTree tree({"--break-movie", "no-bundle"});
  auto vesk = start(tree);
  ASSERT_TRUE(vesk->waitForOutput(": !!! AnimeError : null\n", kBound)) << vesk->standardError();
  EXPECT_LE(waitForPicture(offscreen(tree.path("lib/loading.zip"), 1, 800, 600), "loading"), kPixelShareTolerance);
  client_.requestClose(window_);
  auto status = vesk->waitForExit(kBound);
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, 0);
}

}  // namespace
}  // namespace vesk::test
