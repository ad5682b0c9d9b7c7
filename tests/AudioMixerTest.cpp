#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include <AL/alext.h>

#include "lime/_internal/backend/openal/OpenALOutput.h"
#include "lime/media/AudioMixer.h"
#include "support/LoopbackAudio.h"
#include "support/MediaFixtures.h"

using lime::media::AudioBuffer;
using lime::media::AudioMixer;
using testsupport::makeOggVorbis;
using testsupport::sineWave;

namespace {
using testsupport::peak;

class AudioMixerTest : public testsupport::LoopbackAudio {};

// Samples that say where they are: frame f holds f * 7 + 1, so a frame lost or
// repeated anywhere shows.
std::vector<std::int16_t> counting(std::size_t frames) {
  std::vector<std::int16_t> out(frames);
  for (std::size_t f = 0; f < frames; ++f) out[f] = std::int16_t(f * 7 + 1);
  return out;
}

constexpr float kUnit = 1.0f / 32768.0f;

}  // namespace

TEST_F(AudioMixerTest, RendersTheSamplesOfAMonoSoundOnBothSides) {
  const auto samples = sineWave(4410, 1, kRate, 441);
  ASSERT_NE(mixer().play({pcm(samples, 1)}), 0u);
  const auto out = render(5000);
  for (std::size_t f = 0; f < samples.size(); ++f) {
    ASSERT_NEAR(out[f * 2], samples[f] * kUnit, 1e-4) << f;
    ASSERT_NEAR(out[f * 2 + 1], samples[f] * kUnit, 1e-4) << f;
  }
  EXPECT_EQ(peak(out, 0, samples.size() + 1), 0.0);  // silence after the end
}

TEST_F(AudioMixerTest, RepeatsArePlayedBackToBackWithoutAGapAndCompleteOnceAtTheEnd) {
  const auto samples = counting(1000);
  int completions = 0;
  ASSERT_NE(mixer().play({pcm(samples, 1), 0, 3, 1, 0, [&] { ++completions; }}), 0u);
  const std::size_t beforeEnd = 3000 - kMixLead - 10;
  const auto out = render(beforeEnd);
  EXPECT_EQ(completions, 0);
  const auto rest = render(3000 - beforeEnd + 100);
  for (std::size_t f = 0; f < 3100; ++f) {
    const float heard = f < beforeEnd ? out[f * 2] : rest[(f - beforeEnd) * 2];
    ASSERT_NEAR(heard, f < 3000 ? samples[f % 1000] * kUnit : 0.0, 1e-4) << f;
  }
  EXPECT_EQ(completions, 1);
  EXPECT_EQ(mixer().playing(), 0u);
}

TEST_F(AudioMixerTest, VolumeAndPanScaleEachSide) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double volume, pan, left, right;
  };
  const Case cases[] = {
      {1, 0, 1, 1},          {0.5, 0, 0.5, 0.5}, {0.3, 0, 0.3, 0.3}, {1, -1, 1, 0},  {1, 1, 0, 1}, {1, 0.5, 0.5, 1},
      {0.4, -0.5, 0.4, 0.2}, {0, 0, 0, 0},       {nan, 0, 0, 0},     {1, nan, 1, 1}, {3, 0, 1, 1}, {1, -7, 1, 0},
  };
  const std::vector<std::int16_t> level(2000, 16384);  // a constant half-scale signal
  for (const auto& c : cases) {
    restart();
    const std::string name = "volume " + std::to_string(c.volume) + " pan " + std::to_string(c.pan);
    ASSERT_NE(mixer().play({pcm(level, 1), 0, 1, c.volume, c.pan}), 0u) << name;
    const auto out = render(2100);
    EXPECT_NEAR(out[1000 * 2], 0.5 * c.left, 1e-4) << name;
    EXPECT_NEAR(out[1000 * 2 + 1], 0.5 * c.right, 1e-4) << name;
  }
}

TEST_F(AudioMixerTest, ANewTransformActsOnThePlayingSoundWithinAShortGlide) {
  const std::vector<std::int16_t> level(20000, 16384);
  const auto voice = mixer().play({pcm(level, 1)});
  const auto before = render(1000);
  mixer().setTransform(voice, 0.5, 1);
  const auto after = render(1000);
  EXPECT_NEAR(before[999 * 2], 0.5, 1e-4);
  // Leftover frames mixed ahead still sound at the old setting; by 1000 frames on,
  // the new one holds.
  EXPECT_NEAR(after[999 * 2], 0.0, 1e-4);
  EXPECT_NEAR(after[999 * 2 + 1], 0.25, 1e-4);
  // No jump larger than the glide's step: the change does not click.
  for (std::size_t f = 1; f < after.size() / 2; ++f) ASSERT_LT(std::fabs(after[f * 2] - after[f * 2 - 2]), 0.01) << f;
}

TEST_F(AudioMixerTest, PlaysAtMost32SoundsAtATime) {
  const auto buffer = pcm(std::vector<std::int16_t>(44100, 100), 1);
  std::vector<AudioMixer::VoiceId> voices;
  for (int i = 0; i < 32; ++i) voices.push_back(mixer().play({buffer}));
  for (auto v : voices) ASSERT_NE(v, 0u);
  EXPECT_EQ(mixer().play({buffer}), 0u);
  mixer().stop(voices[5]);
  EXPECT_FALSE(mixer().isPlaying(voices[5]));
  EXPECT_NE(mixer().play({buffer}), 0u);
  EXPECT_EQ(mixer().playing(), 32u);
}

TEST_F(AudioMixerTest, StopEndsASoundWithoutCompletion) {
  int completions = 0;
  const auto voice = mixer().play({pcm(std::vector<std::int16_t>(4410, 100), 1), 0, 1, 1, 0, [&] { ++completions; }});
  render(100);
  mixer().stop(voice);
  render(5000);
  EXPECT_EQ(completions, 0);
  EXPECT_EQ(mixer().position(voice), 0.0);
}

TEST_F(AudioMixerTest, PositionFollowsWhatHasPlayedWithinTheSound) {
  const auto voice = mixer().play({pcm(std::vector<std::int16_t>(44100, 100), 1), 0, 2});
  render(22050);
  const double lead = 1000.0 * kMixLead / kRate;
  EXPECT_GE(mixer().position(voice), 500.0 - 1);
  EXPECT_LE(mixer().position(voice), 500.0 + lead + 1);
  render(44100);  // into the second play: the position starts again
  EXPECT_GE(mixer().position(voice), 500.0 - 1);
  EXPECT_LE(mixer().position(voice), 500.0 + lead + 1);
}

TEST_F(AudioMixerTest, StartTimesAndPlayCountsOutsideTheirRange) {
  const auto samples = counting(1000);
  const auto buffer = pcm(samples, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double startMs;
    int plays;
    bool gives;
    std::size_t firstFrame;  // of the sound, heard first
    std::size_t frames;      // heard in all
  };
  const double msPerFrame = 1000.0 / kRate;
  const Case cases[] = {
      {0, 0, true, 0, 1000},
      {-50, 1, true, 0, 1000},
      {nan, 1, true, 0, 1000},
      {500 * msPerFrame + 1e-6, 2, true, 500, 1500},  // later plays start at the beginning
      {-1, -5, true, 0, 1000},
      {1000 * msPerFrame, 1, true, 0, 0},  // at the end: an empty play
      {1e12, 1, true, 0, 0},
      {1e12, 2, true, 0, 1000},  // past the end: the second play is heard whole
      {std::numeric_limits<double>::infinity(), 1, true, 0, 1000},
  };
  for (const auto& c : cases) {
    const std::string name = "start " + std::to_string(c.startMs) + " plays " + std::to_string(c.plays);
    restart();
    int completions = 0;
    const auto voice = mixer().play({buffer, c.startMs, c.plays, 1, 0, [&] { ++completions; }});
    ASSERT_EQ(voice != 0, c.gives) << name;
    if (!voice) continue;
    const auto out = render(3000);
    if (c.frames > 0) {
      EXPECT_NEAR(out[0], samples[c.firstFrame] * kUnit, 1e-4) << name;
      EXPECT_GT(std::fabs(out[(c.frames - 1) * 2]), 0.0f) << name;
    }
    EXPECT_EQ(peak(out, 0, c.frames + 1), 0.0) << name;
    EXPECT_FALSE(mixer().isPlaying(voice)) << name;
    EXPECT_EQ(completions, 1) << name;
  }
}

TEST_F(AudioMixerTest, AHugePlayCountKeepsPlaying) {
  const auto voice = mixer().play({pcm(counting(100), 1), 0, std::numeric_limits<int>::max()});
  render(20000);
  EXPECT_TRUE(mixer().isPlaying(voice));
}

TEST_F(AudioMixerTest, OtherSampleRatesAreResampledToTheOutputRate) {
  for (int rate : {8000, 22050, 192000}) {
    // One second of a 441 Hz tone: it lasts a second at the output rate too, and
    // keeps its pitch (441 cycles) and level.
    const auto samples = sineWave(std::size_t(rate), 1, rate, 441, 16000);
    restart();
    int completions = 0;
    ASSERT_NE(mixer().play({pcm(samples, 1, rate), 0, 1, 1, 0, [&] { ++completions; }}), 0u) << rate;
    const auto out = render(kRate + 100);
    EXPECT_EQ(completions, 1) << rate;
    std::size_t last = 0, crossings = 0;
    for (std::size_t f = 0; f < out.size() / 2; ++f) {
      if (out[f * 2] != 0) last = f;
      if (f > 0 && out[f * 2 - 2] < 0 && out[f * 2] >= 0) ++crossings;
    }
    EXPECT_NEAR(double(last), kRate, 8) << rate;
    EXPECT_NEAR(double(crossings), 441, 2) << rate;
    EXPECT_NEAR(peak(out, 0), 16000 * kUnit, 0.02) << rate;
  }
}

TEST_F(AudioMixerTest, ManyChannelsAreMixedDownToStereoWithinRange) {
  for (int channels = 1; channels <= 8; ++channels) {
    // Full scale on every channel: the downmix stays in range and is heard on both sides.
    restart();
    const std::vector<std::int16_t> loud(std::size_t(4410 * channels), 32767);
    ASSERT_NE(mixer().play({pcm(loud, channels)}), 0u) << channels;
    const auto out = render(4500);
    EXPECT_LE(peak(out, 0), 1.0) << channels;
    EXPECT_GT(peak(out, 0), 0.5) << channels;
    EXPECT_GT(peak(out, 1), 0.5) << channels;
  }
}

TEST_F(AudioMixerTest, SoundsWithoutFramesGiveNoVoice) {
  EXPECT_EQ(mixer().play({nullptr}), 0u);
  EXPECT_EQ(mixer().play({pcm({}, 1)}), 0u);
  EXPECT_EQ(mixer().play({pcm({1, 2}, 0)}), 0u);
  EXPECT_EQ(mixer().play({pcm({1, 2}, 9)}), 0u);
  EXPECT_EQ(mixer().play({pcm({1, 2}, 1, 0)}), 0u);
  const auto empty =
      AudioBuffer::streamFromBytes(std::make_shared<const lime::utils::Bytes>(makeOggVorbis({}, 1, kRate)));
  if (empty) {
    EXPECT_EQ(mixer().play({empty}), 0u);
  }
}

TEST_F(AudioMixerTest, AStreamedSoundPlaysTheSameSamplesAsADecodedOneAndLoopsWithoutAGap) {
  const auto ogg = std::make_shared<const lime::utils::Bytes>(makeOggVorbis(sineWave(30000, 2, kRate, 300), 2, kRate));
  const auto decoded = AudioBuffer::fromBytes(*ogg);
  const auto streamed = AudioBuffer::streamFromBytes(ogg);
  ASSERT_NE(decoded, nullptr);
  ASSERT_NE(streamed, nullptr);
  EXPECT_TRUE(streamed->data.empty());  // nothing decoded up front
  EXPECT_EQ(streamed->frames(), decoded->frames());
  int completions = 0;
  ASSERT_NE(mixer().play({streamed, 0, 2, 1, 0, [&] { ++completions; }}), 0u);
  const std::size_t frames = decoded->frames();
  const auto out = render(frames * 2 + 100);
  for (std::size_t f = 0; f < frames * 2; ++f) {
    const std::size_t g = f % frames;
    ASSERT_NEAR(out[f * 2], decoded->data[g * 2] * kUnit, 1e-4) << f;
    ASSERT_NEAR(out[f * 2 + 1], decoded->data[g * 2 + 1] * kUnit, 1e-4) << f;
  }
  EXPECT_EQ(completions, 1);
}

TEST_F(AudioMixerTest, AStreamDamagedMidwayPlaysAroundTheDamageAndEnds) {
  auto bytes = makeOggVorbis(sineWave(200000, 1, kRate, 300), 1, kRate, 0.9f);
  // Damage a byte in the middle of the audio; the headers and the last page stay whole.
  bytes[bytes.size() / 2] ^= 0x5a;
  const auto streamed = AudioBuffer::streamFromBytes(std::make_shared<const lime::utils::Bytes>(bytes));
  ASSERT_NE(streamed, nullptr);
  int completions = 0;
  ASSERT_NE(mixer().play({streamed, 0, 2, 1, 0, [&] { ++completions; }}), 0u);
  // The decoder skips the damage and plays on: both plays go past it and end within
  // their length.
  std::size_t rendered = 0;
  while (completions == 0 && rendered < 400000) rendered += render(kRate / 10).size() / 2;
  EXPECT_EQ(completions, 1);
  EXPECT_LE(rendered, 400000u);
  EXPECT_GE(rendered, 250000u);  // more than the two halves before the damage
  EXPECT_EQ(mixer().playing(), 0u);
}

TEST_F(AudioMixerTest, APlayIsHeardWithinOneMixerPeriod) {
  // 10 ms at the output rate: what is queued ahead of a new sound may hold it back
  // no longer than that, wherever in a queued block the play falls.
  constexpr std::size_t kPeriodFrames = kRate / 100;
  const auto level = pcm(std::vector<std::int16_t>(4410, 8000), 1);
  for (std::size_t before : {1u, 100u, 127u, 128u, 300u, 1000u, 4093u}) {
    restart();
    render(before);  // the output runs, with silence queued ahead
    ASSERT_NE(mixer().play({level}), 0u) << before;
    const auto out = render(2 * kPeriodFrames);
    std::size_t first = 0;
    while (first < out.size() / 2 && out[first * 2] == 0) ++first;
    EXPECT_LE(first, kPeriodFrames) << "after " << before << " frames";
    EXPECT_NEAR(out[first * 2], 8000 * kUnit, 1e-4) << before;  // at its full level at once
  }
}

TEST_F(AudioMixerTest, TheStartFrameIsWhereTheOutputFirstCarriesTheSound) {
  const auto level = pcm(std::vector<std::int16_t>(4410, 8000), 1);
  for (std::size_t before : {0u, 1u, 128u, 1000u}) {
    restart();
    render(before);
    const auto voice = mixer().play({level});
    ASSERT_NE(voice, 0u) << before;
    const auto out = render(2048);
    std::size_t first = 0;
    while (first < out.size() / 2 && out[first * 2] == 0) ++first;
    ASSERT_TRUE(mixer().startFrame(voice).has_value()) << before;
    EXPECT_EQ(*mixer().startFrame(voice), before + first) << before;
  }
  EXPECT_FALSE(mixer().startFrame(0).has_value());
}

TEST_F(AudioMixerTest, RepeatsAtOtherRatesJoinAsOneUnbrokenTone) {
  // 100 ms of a 1 kHz tone, whole cycles, played three times in a row: resampled to
  // the device rate, the output is one unbroken tone across both joins. Linear
  // interpolation between source frames h = 1/rate apart strays from the true curve
  // by at most A * (2 pi f h)^2 / 8; the 16-bit samples add half a unit each.
  constexpr double kFrequency = 1000, kAmplitude = 16000;
  for (int rate : {22050, 32000, 48000}) {
    SCOPED_TRACE(rate);
    restart();
    const auto samples = sineWave(std::size_t(rate / 10), 1, rate, kFrequency, kAmplitude);
    int completions = 0;
    ASSERT_NE(mixer().play({pcm(samples, 1, rate), 0, 3, 1, 0, [&] { ++completions; }}), 0u);
    const std::size_t frames = 3 * kRate / 10;
    const auto out = render(frames + 200);
    const double h = 2 * M_PI * kFrequency / rate;
    const double tolerance = (kAmplitude * h * h / 8 + 1) * kUnit;
    const double slope = kAmplitude * kUnit * 2 * M_PI * kFrequency / kRate;
    double worst = 0;
    for (std::size_t f = 0; f + 1 < frames; ++f) {
      const double ideal = kAmplitude * kUnit * std::sin(2 * M_PI * kFrequency * double(f) / kRate);
      worst = std::max(worst, std::fabs(out[f * 2] - ideal));
      ASSERT_NEAR(out[f * 2], ideal, tolerance) << "frame " << f << " (joins at 4410 and 8820)";
      ASSERT_LE(std::fabs(out[f * 2 + 2] - out[f * 2]), slope * 1.01) << "frame " << f;
    }
    RecordProperty("worst_error_" + std::to_string(rate), std::to_string(worst));
    EXPECT_EQ(peak(out, 0, frames + 2), 0.0);  // and then silence
    EXPECT_EQ(completions, 1);
  }
}

TEST_F(AudioMixerTest, AnOutputThatRanDryIsRefilledAndPlaysOn) {
  // An output of its own on a second loopback device, rendered without refilling
  // first, as a late device thread would leave it.
  auto openDevice =
      reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
  auto renderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
  ASSERT_NE(openDevice, nullptr);
  ASSERT_NE(renderSamples, nullptr);
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                               ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT,
                               ALC_FLOAT_SOFT,
                               ALC_FREQUENCY,
                               kRate,
                               ALC_HRTF_SOFT,
                               ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT,
                               ALC_FALSE,
                               0};
  lime::_internal::backend::openal::OpenALOutput output(openDevice(nullptr), attributes);
  ASSERT_TRUE(output.ready());
  ASSERT_NE(mixer().play({pcm(std::vector<std::int16_t>(kRate, 8000), 1)}), 0u);
  std::vector<float> out(4096 * 2);
  output.fill(mixer(), 256);
  EXPECT_EQ(output.dryRuns(), 0u);
  renderSamples(output.device(), out.data(), 4096);  // runs dry: the source stops
  output.fill(mixer(), 256);                         // returns, with the queue full again
  EXPECT_GE(output.framesWaiting(), 256u);
  EXPECT_EQ(output.dryRuns(), 1u);
  renderSamples(output.device(), out.data(), 256);
  EXPECT_NEAR(out[100 * 2], 8000 * kUnit, 1e-4);
}
