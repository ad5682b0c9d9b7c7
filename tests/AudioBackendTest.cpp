#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "lime/_internal/backend/AudioBackend.h"
#include "lime/_internal/backend/null/NullAudioBackend.h"
#include "lime/app/Application.h"
#include "lime/media/AudioMixer.h"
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
  buffer->data.assign(44100, 100);
  return buffer;
}

class AudioBackendTest : public vesk::test::HeadlessApp {
 protected:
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
  EXPECT_EQ(printed.rfind("[AudioMixer] WARNING: No audio output, sound is muted (", 0), 0u) << printed;
  EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << printed;
}

TEST_F(AudioBackendTest, WithoutADeviceSoundsStillMoveOnByTheKitsClock) {
  AudioMixer& mixer = AudioMixer::instance();
  mixer.setBackend(std::make_shared<lime::_internal::backend::null::NullAudioBackend>());
  int completions = 0;
  const auto voice = mixer.play({oneSecond(), 0, 2, 1, 0, [&] { ++completions; }});
  ASSERT_NE(voice, 0u);
  mixer.update();  // the first update only notes the time
  clock->advance(400);
  mixer.update();
  EXPECT_NEAR(mixer.position(voice), 400.0, 1.0);
  clock->advance(1000);
  mixer.update();
  EXPECT_NEAR(mixer.position(voice), 400.0, 1.0);  // into the second play
  clock->advance(700);
  mixer.update();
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
  mixer.setBackend(nullptr);
  EXPECT_FALSE(app.onUpdate.has());
}
