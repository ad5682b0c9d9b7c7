// Damaged and unusual Ogg Vorbis files through the mixer, decoded at once (a
// "SOUND") and streamed as they play ("MUSIC"): each plays what can be played or
// gives no voice, and never hangs, clicks loudly or grows without bound.
#include <gtest/gtest.h>
#include <malloc.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "lime/media/AudioMixer.h"
#include "support/LoopbackAudio.h"
#include "support/MediaFixtures.h"

using lime::media::AudioBuffer;
using lime::media::AudioMixer;
using testsupport::Bytes;
using testsupport::makeOggVorbis;
using testsupport::sineWave;

namespace {

constexpr int kRate = testsupport::LoopbackOutput::kRate;
constexpr double kAmplitude = 12000.0 / 32768.0;
// The tone moves by at most this much from one output frame to the next; a jump of
// many times that is a click.
const double kToneSlope = kAmplitude * 2 * M_PI * 440 / kRate;
constexpr double kNan = std::numeric_limits<double>::quiet_NaN();

// 100 ms of a 440 Hz tone: whole cycles, so its repeats join smoothly.
Bytes tone(int channels = 1, int rate = kRate) {
  return makeOggVorbis(sineWave(std::size_t(rate / 10), channels, rate, 440), channels, rate);
}

// 10 s of the tone, in a few pages of about 3 s each, with a byte in the middle of
// the second flipped: its checksum fails and the decoder loses that page.
Bytes withDamagedPage() {
  auto bytes = makeOggVorbis(sineWave(std::size_t(kRate * 10), 1, kRate, 440), 1, kRate);
  std::vector<std::size_t> audioPages;  // where pages with a granule position start
  for (std::size_t at = 0; at + 14 <= bytes.size(); ++at) {
    if (std::memcmp(&bytes[at], "OggS", 4) != 0) continue;
    std::int64_t granule = 0;
    std::memcpy(&granule, &bytes[at + 6], sizeof granule);
    if (granule > 0) audioPages.push_back(at);
  }
  if (audioPages.size() < 3) throw std::runtime_error("the damaged stream needs three audio pages");
  bytes[(audioPages[1] + audioPages[2]) / 2] ^= 0x5a;
  return bytes;
}

Bytes cut() {
  auto bytes = tone();
  bytes.resize(bytes.size() * 2 / 3);
  return bytes;
}

std::size_t heapInUse() {
  const auto info = mallinfo2();
  return info.uordblks + info.hblkhd;
}

class AudioMixerFilesTest : public testsupport::LoopbackAudio {};

}  // namespace

TEST_F(AudioMixerFilesTest, EachFilePlaysWhatCanBePlayedOrGivesNoVoice) {
  struct Case {
    const char* name;
    std::function<Bytes()> file;
    double startMs = 0;
    int plays = 1;
    double volume = 1, pan = 0;
    // What is heard, per road: no voice, or a voice heard for `minMs`..`maxMs`.
    bool decodedPlays = true, streamedPlays = true;
    double minMs = 95, maxMs = 100;
    bool endless = false;  // still playing after the frames rendered
  };
  const Case cases[] = {
      {.name = "cut short", .file = cut, .decodedPlays = false, .streamedPlays = false},
      // A decoded sound refuses damage outright; a stream plays around it.
      {.name = "damaged page", .file = withDamagedPage, .decodedPlays = false, .minMs = 5000, .maxMs = 10000},
      {.name = "no samples",
       .file = [] { return makeOggVorbis({}, 1, kRate); },
       .decodedPlays = false,
       .streamedPlays = false},
      {.name = "8 channels", .file = [] { return tone(8); }},
      {.name = "8 kHz", .file = [] { return tone(1, 8000); }},
      {.name = "192 kHz", .file = [] { return tone(1, 192000); }},
      {.name = "start inside", .file = [] { return tone(); }, .startMs = 40, .minMs = 55, .maxMs = 60},
      // The first play is empty, the second starts at the beginning.
      {.name = "start past the end", .file = [] { return tone(); }, .startMs = 150, .plays = 2},
      {.name = "three plays", .file = [] { return tone(); }, .plays = 3, .minMs = 295, .maxMs = 300},
      {.name = "negative plays", .file = [] { return tone(); }, .plays = -5},
      {.name = "huge plays",
       .file = [] { return tone(); },
       .plays = std::numeric_limits<int>::max(),
       .minMs = 2990,
       .maxMs = 3000,
       .endless = true},
      {.name = "NaN pan", .file = [] { return tone(); }, .pan = kNan},
      {.name = "NaN volume", .file = [] { return tone(); }, .volume = kNan, .minMs = 0, .maxMs = 0},
  };
  for (const Case& c : cases) {
    const auto bytes = std::make_shared<const lime::utils::Bytes>(c.file());
    for (const bool streamed : {false, true}) {
      const std::string name = std::string(c.name) + (streamed ? " (streamed)" : " (decoded)");
      SCOPED_TRACE(name);
      restart();
      const auto buffer = streamed ? AudioBuffer::streamFromBytes(bytes) : AudioBuffer::fromBytes(*bytes);
      int completions = 0;
      const auto voice =
          buffer ? mixer().play({buffer, c.startMs, c.plays, c.volume, c.pan, [&] { ++completions; }}) : 0;
      ASSERT_EQ(voice != 0, streamed ? c.streamedPlays : c.decodedPlays);
      if (!voice) continue;

      // Rendered in periods until the sound ends, with a bound so a sound that never
      // ends fails instead of hanging; the heap is measured once the voice runs.
      const auto limit = std::size_t((c.endless ? c.maxMs : c.maxMs + 500) * kRate / 1000);
      std::vector<float> heard;
      heard.reserve((limit + kRate / 100) * 2);
      std::size_t heapBefore = 0;
      while (heard.size() / 2 < limit && (c.endless || mixer().isPlaying(voice))) {
        const auto period = render(kRate / 100);
        heard.insert(heard.end(), period.begin(), period.end());
        if (heapBefore == 0) heapBefore = heapInUse();
      }
      const std::size_t heapGrowth = heapInUse() > heapBefore ? heapInUse() - heapBefore : 0;
      EXPECT_LT(heapGrowth, 64u * 1024) << "bytes";
      EXPECT_EQ(mixer().isPlaying(voice), c.endless);
      EXPECT_EQ(completions, c.endless ? 0 : 1);
      mixer().stop(voice);

      std::size_t first = heard.size() / 2, last = 0;
      double level = 0, jump = 0;
      for (std::size_t f = 0; f < heard.size() / 2; ++f) {
        for (int side = 0; side < 2; ++side) {
          const float v = heard[f * 2 + side];
          level = std::max(level, double(std::fabs(v)));
          if (std::fabs(v) > 0.01) {
            first = std::min(first, f);
            last = f;
          }
        }
      }
      // From the first frame heard on: a sound started inside a cycle begins where it
      // is, which is its own edge and not the mixer's.
      for (std::size_t f = first + 1; f < heard.size() / 2; ++f) {
        for (int side = 0; side < 2; ++side) {
          jump = std::max(jump, double(std::fabs(heard[f * 2 + side] - heard[f * 2 + side - 2])));
        }
      }
      const double heardMs = last >= first ? double(last - first + 1) * 1000.0 / kRate : 0;
      EXPECT_GE(heardMs, c.minMs);
      EXPECT_LE(heardMs, c.maxMs + 0.2);
      EXPECT_LE(level, kAmplitude * 1.25);
      EXPECT_LE(jump, 3 * kToneSlope);
    }
  }
}
