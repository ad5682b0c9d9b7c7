/*
 * Plays generated PCM sounds through the loopback audio fixture and checks SoundChannel's
 * behaviour by inspecting the mixed output samples: timing, completion, stop, transforms, the
 * channel limit and seeking. Sounds are built from constant or ramped 16-bit mono frames, so each
 * output sample tells how loud the sound played and on which side. Completion listeners count
 * deliveries, and those deliveries arrive only when the fixture's loop runs its pending work, not
 * during mixing.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "openfl/events/Event.h"
#include "openfl/media/Sound.h"
#include "openfl/media/SoundChannel.h"
#include "openfl/media/SoundTransform.h"
#include "support/LoopbackAudio.h"

using openfl::events::Event;
using openfl::media::Sound;
using openfl::media::SoundChannel;
using openfl::media::SoundTransform;

namespace {
using testsupport::peak;

class SoundChannelTest : public testsupport::LoopbackAudio {
 protected:
  // A constant level, so what the output holds says how loud the sound plays.
  static std::shared_ptr<Sound> level(std::size_t frames, std::int16_t value = 16384) {
    // The default 16384 is half of full scale, so a frame played at full volume mixes to 0.5, as
    // the later checks expect.
    return Sound::fromAudioBuffer(pcm(std::vector<std::int16_t>(frames, value), 1));
  }
  // The count is shared with the listener so it outlives this call. The listener also checks the
  // event's type string.
  static std::shared_ptr<int> countCompletions(SoundChannel& channel) {
    auto count = std::make_shared<int>(0);
    channel.addEventListener(Event::SOUND_COMPLETE, [count](Event& event) {
      EXPECT_EQ(event.type(), "soundComplete");
      ++*count;
    });
    return count;
  }
};

}  // namespace

TEST_F(SoundChannelTest, LengthIsTheSoundsDurationInMilliseconds) {
  // 22050 frames at 44100 per second make 500 ms. A Sound with no data has length 0.
  EXPECT_DOUBLE_EQ(level(22050)->length(), 500.0);
  EXPECT_DOUBLE_EQ(Sound().length(), 0.0);
}

TEST_F(SoundChannelTest, CompletionArrivesOnTheLoopAfterTheLastPlayOnly) {
  auto channel = level(4410)->play(0, 3);
  ASSERT_NE(channel, nullptr);
  const auto completions = countCompletions(*channel);
  // Three plays of 4410 frames plus 100 frames of slack, rendered on the backend directly, which
  // leaves the loop's pending work queued.
  backend->render(3 * 4410 + 100);
  EXPECT_EQ(*completions, 0);  // mixed, but not yet delivered by the loop
  loop.runPending();
  EXPECT_EQ(*completions, 1);
  // A completed channel reports position 0, and rendering one more second brings no second
  // completion.
  EXPECT_EQ(channel->position(), 0.0);
  render(44100);
  EXPECT_EQ(*completions, 1);
}

TEST_F(SoundChannelTest, StopSilencesAtOnceAndSendsNoCompletion) {
  auto channel = level(44100)->play();
  const auto completions = countCompletions(*channel);
  render(4410);
  EXPECT_GT(channel->position(), 90.0);
  channel->stop();
  EXPECT_EQ(channel->position(), 0.0);
  const auto out = render(44100 + kMixLead);
  // No sample in the first kMixLead frames may be nonzero, so stop does not wait for audio that
  // was already mixed ahead.
  EXPECT_EQ(peak(out, 0, kMixLead), 0.0);
  EXPECT_EQ(*completions, 0);
  channel->setPosition(300);  // a stopped channel stays stopped
  EXPECT_EQ(channel->position(), 0.0);
}

TEST_F(SoundChannelTest, ATransformIsCopiedAtPlayAndANewOneActsAtOnce) {
  auto transform = std::make_shared<SoundTransform>(0.5, -1);
  auto channel = level(44100)->play(0, 1, transform);
  transform->volume = 1;  // the channel holds its own copy
  auto out = render(2000);
  // Output is interleaved stereo, with frame f at out[2f] and out[2f+1]. Volume 0.5 on a level of
  // 0.5 gives 0.25 on the left, and pan -1 leaves the right at 0.
  EXPECT_NEAR(out[1000 * 2], 0.25, 1e-4);
  EXPECT_NEAR(out[1000 * 2 + 1], 0.0, 1e-4);
  EXPECT_DOUBLE_EQ(channel->soundTransform()->volume, 0.5);

  channel->setSoundTransform(std::make_shared<SoundTransform>(1, 1));
  out = render(2000);
  // With pan 1 and volume 1, the full 0.5 is on the right by the last rendered frame.
  EXPECT_NEAR(out[1999 * 2], 0.0, 1e-4);
  EXPECT_NEAR(out[1999 * 2 + 1], 0.5, 1e-4);
  EXPECT_DOUBLE_EQ(channel->soundTransform()->pan, 1.0);
}

TEST_F(SoundChannelTest, AChannelNobodyHoldsPlaysToItsEnd) {
  // The returned channel is dropped at once, yet the sound must still be heard 3999 frames in.
  level(4410)->play();
  const auto out = render(4000);
  EXPECT_NEAR(out[3999 * 2], 0.5, 1e-4);
}

TEST_F(SoundChannelTest, NoChannelWithoutDataOrBeyond32) {
  EXPECT_EQ(Sound().play(), nullptr);
  std::vector<std::shared_ptr<SoundChannel>> channels;
  // 32 concurrent channels are the limit. The 33rd play returns null until one channel is stopped.
  for (int i = 0; i < 32; ++i) channels.push_back(level(44100)->play());
  for (const auto& c : channels) ASSERT_NE(c, nullptr);
  EXPECT_EQ(level(44100)->play(), nullptr);
  channels[0]->stop();
  EXPECT_NE(level(44100)->play(), nullptr);
}

TEST_F(SoundChannelTest, AStartPastTheEndGivesAChannelWhoseLaterPlaysStartAtTheBeginning) {
  for (int loops : {1, 3}) {
    restart();
    auto channel = level(4410)->play(1000, loops);
    ASSERT_NE(channel, nullptr) << loops;
    const auto completions = countCompletions(*channel);
    const auto out = render(3 * 4410);
    // The frames heard: none for the empty first play, all of each later one.
    std::size_t heard = 0;
    for (std::size_t f = 0; f < out.size() / 2; ++f) heard += out[f * 2] != 0 ? 1 : 0;
    // A 1000 ms start on a 100 ms sound makes the first play empty, so only loops - 1 plays are
    // heard. That gives 0 frames for loops 1 and 8820 for loops 3, with one completion either way.
    EXPECT_EQ(heard, std::size_t(loops - 1) * 4410) << loops;
    EXPECT_EQ(*completions, 1) << loops;
  }
}

TEST_F(SoundChannelTest, SettingThePositionMovesAPlayingSound) {
  std::vector<std::int16_t> ramp(44100);
  // Each frame's value is half its index, so the output level also shows how far the sound has
  // played.
  for (std::size_t f = 0; f < ramp.size(); ++f) ramp[f] = std::int16_t(f / 2);
  auto channel = Sound::fromAudioBuffer(pcm(ramp, 1))->play();
  render(100);
  channel->setPosition(500);
  render(kMixLead + 100);
  // After setPosition(500), position must be 500 ms plus the time of the frames rendered since,
  // within one kMixLead of tolerance.
  EXPECT_NEAR(channel->position(), 500 + 1000.0 * (kMixLead + 100) / kRate, 1000.0 * kMixLead / kRate);
}
