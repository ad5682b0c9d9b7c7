/*
 * Tests how the audio backend is chosen and driven. makeAudioBackend reads VESK_AUDIO and, when it
 * cannot open the named output, falls back to the null backend with one warning. A clock-following
 * backend moves voices on by the test clock at each mixer update, and an Application hooks its
 * frames onto such a backend. A "probe" backend whose factory waits for the first frame shows that
 * the output opens on a worker thread while the application starts, and that later plays reuse it.
 * The fixture clears the backend of the shared AudioMixer instance after each test.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "lime/_internal/backend/AudioBackend.h"
#include "lime/_internal/backend/null/NullAudioBackend.h"
#include "lime/app/Application.h"
#include "lime/media/AudioMixer.h"
#include "lime/system/System.h"
#include "lime/ui/Window.h"
#include "support/HeadlessApp.h"
#include "support/ScopedVariable.h"

using lime::media::AudioBuffer;
using lime::media::AudioMixer;

namespace {

// A second of quiet samples.
std::shared_ptr<AudioBuffer> oneSecond() {
  auto buffer = std::make_shared<AudioBuffer>();
  buffer->channels = 1;
  buffer->sampleRate = 44100;
  // 44100 mono samples at 44100 Hz last exactly 1000 ms, which the position checks below rely on.
  buffer->data.assign(44100, 100);
  return buffer;
}

class AudioBackendTest : public vesk::test::HeadlessApp {
 protected:
  // AudioMixer::instance() is shared by every test, so resetting its backend here keeps one test's
  // backend and frame hooks from reaching the next.
  ~AudioBackendTest() override { AudioMixer::instance().setBackend(nullptr); }
};

}  // namespace

TEST_F(AudioBackendTest, VeskAudioNamesTheBackend) {
  struct Case {
    const char* name;
    bool followsClock;
  };
  for (const Case& c : {Case{"null", true}, Case{"loopback", true}}) {
    vesk::test::ScopedVariable env("VESK_AUDIO", c.name);
    auto backend = lime::_internal::backend::makeAudioBackend();
    ASSERT_NE(backend, nullptr) << c.name;
    EXPECT_EQ(backend->name(), c.name);
    EXPECT_EQ(backend->followsClock(), c.followsClock) << c.name;
  }
}

TEST_F(AudioBackendTest, AnOutputThatCannotServeGivesOneWarningAndTheNullBackend) {
  vesk::test::ScopedVariable env("VESK_AUDIO", "nosuch");
  testing::internal::CaptureStdout();
  auto backend = lime::_internal::backend::makeAudioBackend();
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_NE(backend, nullptr);
  EXPECT_EQ(backend->name(), "null");
  // rfind from position 0 returns 0 only when the output begins with the prefix.
  EXPECT_EQ(printed.rfind("[AudioMixer] WARNING: No audio output, sound is muted (", 0), 0u) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
}

TEST_F(AudioBackendTest, WithoutADeviceSoundsStillMoveOnByTheKitsClock) {
  AudioMixer& mixer = AudioMixer::instance();
  mixer.setBackend(std::make_shared<lime::_internal::backend::null::NullAudioBackend>());
  int completions = 0;
  // Two plays of the one-second buffer make 2000 ms in all, and the callback counts completions.
  const auto voice = mixer.play({oneSecond(), 0, 2, 1, 0, [&] { ++completions; }});
  ASSERT_NE(voice, 0u);
  mixer.update();  // the first update only notes the time
  clock->advance(400);
  mixer.update();
  EXPECT_NEAR(mixer.position(voice), 400.0, 1.0);
  clock->advance(1000);
  mixer.update();
  // 400 + 1000 = 1400 ms have passed, which is 400 ms into the second play.
  EXPECT_NEAR(mixer.position(voice), 400.0, 1.0);  // into the second play
  clock->advance(700);
  mixer.update();
  // At 2100 ms both plays are done; the completion is counted only after the loop runs its pending
  // work.
  loop.runPending();
  EXPECT_EQ(completions, 1);
  EXPECT_FALSE(mixer.isPlaying(voice));
}

TEST_F(AudioBackendTest, TheRunningApplicationMovesAClockBackendOnEachFrame) {
  AudioMixer& mixer = AudioMixer::instance();
  mixer.setBackend(std::make_shared<lime::_internal::backend::null::NullAudioBackend>());
  lime::app::Application app;
  auto attributes = runtime::Dynamic::object();
  attributes.set("frameRate", 30);
  app.createWindow(attributes);
  const auto voice = mixer.play({oneSecond()});
  // 16 frames at 30 fps take about 533 ms, so the position falls between 400 and 600 ms.
  for (int i = 0; i < 16; ++i) {
    clock->advance(1000.0 / 30);
    app.step();
  }
  EXPECT_GT(mixer.position(voice), 400.0);
  EXPECT_LT(mixer.position(voice), 600.0);
}

TEST_F(AudioBackendTest, EveryNewApplicationMovesAClockBackendAndShutdownLetsGoOfItsFrames) {
  AudioMixer& mixer = AudioMixer::instance();
  mixer.setBackend(std::make_shared<lime::_internal::backend::null::NullAudioBackend>());
  auto attributes = runtime::Dynamic::object();
  attributes.set("frameRate", 30);
  // One application after another, each at the same address: the one gone is never
  // touched, the new one is hooked all the same.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    lime::app::Application app;
    app.createWindow(attributes);
    const auto voice = mixer.play({oneSecond()});
    for (int i = 0; i < 16; ++i) {
      clock->advance(1000.0 / 30);
      app.step();
    }
    EXPECT_GT(mixer.position(voice), 400.0);
    mixer.stop(voice);
  }
  lime::app::Application app;
  app.createWindow(attributes);
  ASSERT_NE(mixer.play({oneSecond()}), 0u);
  EXPECT_TRUE(app.onUpdate.has());
  // Dropping the backend must also unhook onUpdate, so a clock backend's frame hook lasts only as
  // long as the backend does.
  mixer.setBackend(nullptr);
  EXPECT_FALSE(app.onUpdate.has());
}

namespace {

// A backend asked for by name whose opening waits, within a bound, for the
// application's first frame: an opening that held the frame back would be seen.
struct Probe {
  std::mutex mutex;
  int opened = 0;
  std::thread::id openedOn;
  bool sawFirstFrame = false;
  std::shared_future<void> firstFrame;
};
Probe& probe() {
  static Probe state;
  return state;
}
// The registration runs during static initialisation, so "probe" is known before any test sets
// VESK_AUDIO to it.
[[maybe_unused]] const bool probeRegistered = lime::_internal::backend::AudioBackend::backends().add(
    {"probe", 1000, true, []() -> std::unique_ptr<lime::_internal::backend::AudioBackend> {
       auto& p = probe();
       std::shared_future<void> firstFrame;
       {
         std::lock_guard lock(p.mutex);
         ++p.opened;
         p.openedOn = std::this_thread::get_id();
         firstFrame = p.firstFrame;
       }
       // With no future set, valid() is false and saw stays false; the 10 s bound turns a first
       // frame that never comes into a failed check instead of a hang.
       const bool saw =
           firstFrame.valid() && firstFrame.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
       std::lock_guard lock(p.mutex);
       p.sawFirstFrame = saw;
       return std::make_unique<lime::_internal::backend::null::NullAudioBackend>();
     }});

}  // namespace

TEST_F(AudioBackendTest, TheOutputOpensOnAWorkerAsTheApplicationStartsAndTheFirstPlayTakesIt) {
  AudioMixer& mixer = AudioMixer::instance();
  mixer.setBackend(nullptr);
  vesk::test::ScopedVariable env("VESK_AUDIO", "probe");
  std::promise<void> firstFrame;
  {
    std::lock_guard lock(probe().mutex);
    probe().opened = 0;
    probe().sawFirstFrame = false;
    // share() lets the factory copy the future while the test keeps the promise.
    probe().firstFrame = firstFrame.get_future().share();
  }
  lime::app::Application app;
  auto attributes = runtime::Dynamic::object();
  attributes.set("frameRate", 30);
  app.createWindow(attributes);
  // The first frame fulfils the promise the factory waits on, then ends exec with code 0.
  app.onUpdate.add([&](int) {
    firstFrame.set_value();
    lime::system::System::exit(0);
  });
  EXPECT_EQ(app.exec(), 0);

  // Both plays take the output opened during startup, and opened staying at 1 shows there was no
  // second opening.
  const auto voice = mixer.play({oneSecond()});
  ASSERT_NE(voice, 0u);
  ASSERT_NE(mixer.backend(), nullptr);
  EXPECT_EQ(mixer.backend()->name(), "null");
  mixer.play({oneSecond()});
  std::lock_guard lock(probe().mutex);
  EXPECT_EQ(probe().opened, 1) << "the plays take the output opened early";
  // A different thread id shows the factory ran on a worker and not on the test thread.
  EXPECT_NE(probe().openedOn, std::this_thread::get_id());
  EXPECT_TRUE(probe().sawFirstFrame) << "the first frame waited for the device";
}

TEST_F(AudioBackendTest, WithoutADeviceTheOutputOpenedEarlyWarnsOnceAndSoundsMoveOnSilently) {
  AudioMixer& mixer = AudioMixer::instance();
  mixer.setBackend(nullptr);
  vesk::test::ScopedVariable env("VESK_AUDIO", "nosuch");
  lime::app::Application app;
  auto attributes = runtime::Dynamic::object();
  attributes.set("frameRate", 30);
  app.createWindow(attributes);
  app.onUpdate.add([&](int) { lime::system::System::exit(0); });
  // Capture begins before exec because the failed opening happens as the application starts; the
  // single newline shows the two plays print no further warning.
  testing::internal::CaptureStdout();
  EXPECT_EQ(app.exec(), 0);
  const auto voice = mixer.play({oneSecond()});
  const auto second = mixer.play({oneSecond()});
  const std::string printed = testing::internal::GetCapturedStdout();
  ASSERT_NE(voice, 0u);
  ASSERT_NE(second, 0u);
  EXPECT_EQ(printed.rfind("[AudioMixer] WARNING: No audio output, sound is muted (", 0), 0u) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
  // 12 frames at 30 fps make 400 ms, so the checks allow 100 ms either side.
  for (int i = 0; i < 12; ++i) {
    clock->advance(1000.0 / 30);
    app.step();
  }
  EXPECT_GT(mixer.position(voice), 300.0);
  EXPECT_LT(mixer.position(voice), 500.0);
}
