#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include <ogg/ogg.h>

#include "lime/media/AudioBuffer.h"
#include "support/MediaFixtures.h"
#include "support/TempFolder.h"

using lime::media::AudioBuffer;
using testsupport::Bytes;
using testsupport::makeOggVorbis;
using testsupport::sineWave;

namespace {

// Normalised correlation of one decoded channel with the matching source channel.
double correlation(const std::vector<std::int16_t>& a, const std::vector<std::int16_t>& b, int channels, int channel) {
  double ab = 0, aa = 0, bb = 0;
  const std::size_t frames = std::min(a.size(), b.size()) / std::size_t(channels);
  for (std::size_t f = 0; f < frames; ++f) {
    const double x = a[f * channels + channel], y = b[f * channels + channel];
    ab += x * y, aa += x * x, bb += y * y;
  }
  return aa > 0 && bb > 0 ? ab / std::sqrt(aa * bb) : 0;
}

double rms(const std::vector<std::int16_t>& samples) {
  double sum = 0;
  for (auto s : samples) sum += double(s) * s;
  return samples.empty() ? 0 : std::sqrt(sum / double(samples.size()));
}

// Start offsets of the Ogg pages in a stream.
std::vector<std::size_t> pageStarts(const Bytes& ogg) {
  std::vector<std::size_t> starts;
  for (std::size_t pos = 0; pos + 27 <= ogg.size();) {
    if (std::memcmp(ogg.data() + pos, "OggS", 4) != 0) break;
    const std::size_t segments = ogg[pos + 26];
    std::size_t body = 0;
    for (std::size_t i = 0; i < segments; ++i) body += ogg[pos + 27 + i];
    starts.push_back(pos);
    pos += 27 + segments + body;
  }
  return starts;
}

// One intact Ogg page holding a single packet that is not Vorbis.
Bytes oggWithForeignPacket() {
  ogg_stream_state stream;
  ogg_stream_init(&stream, 7);
  unsigned char text[] = "OpusHead and then some";
  ogg_packet packet{};
  packet.packet = text;
  packet.bytes = sizeof text;
  packet.b_o_s = 1;
  packet.e_o_s = 1;
  ogg_stream_packetin(&stream, &packet);
  Bytes out;
  ogg_page page;
  while (ogg_stream_flush(&stream, &page) != 0) {
    out.insert(out.end(), page.header, page.header + page.header_len);
    out.insert(out.end(), page.body, page.body + page.body_len);
  }
  ogg_stream_clear(&stream);
  return out;
}

}  // namespace

TEST(AudioBuffer, DecodesWholeStreamsToInterleaved16Bit) {
  struct Case {
    int channels, rate;
    std::size_t frames;
    double frequency;
  } cases[] = {
      {1, 22050, 11025, 440},  // half a second mono
      {2, 44100, 30000, 1000},
      {2, 48000, 24000, 300},
      {1, 44100, 700, 2000},  // shorter than one long block
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.channels) + " ch " + std::to_string(c.rate) + " Hz");
    const auto source = sineWave(c.frames, c.channels, c.rate, c.frequency);
    const auto buffer = AudioBuffer::fromBytes(makeOggVorbis(source, c.channels, c.rate));
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(buffer->channels, c.channels);
    EXPECT_EQ(buffer->sampleRate, c.rate);
    EXPECT_EQ(buffer->bitsPerSample, 16);
    EXPECT_EQ(buffer->frames(), c.frames);  // the end granule trims the last block exactly
    EXPECT_NEAR(rms(buffer->data) / rms(source), 1.0, 0.1);
    for (int channel = 0; channel < c.channels; ++channel) {
      // Channel 1 of the source is inverted; a swap or a lost sign would show here.
      EXPECT_GT(correlation(buffer->data, source, c.channels, channel), 0.95) << "channel " << channel;
    }
  }
}

TEST(AudioBuffer, JoinsChainedStreamsOfTheSameShape) {
  // (libvorbisfile skips a first link that fits in one audio page, so it gets several.)
  const auto first = sineWave(60000, 2, 44100, 500);
  const auto second = sineWave(7000, 2, 44100, 800);
  Bytes chained = makeOggVorbis(first, 2, 44100, 0.4f, 1);
  const Bytes tail = makeOggVorbis(second, 2, 44100, 0.4f, 2);
  chained.insert(chained.end(), tail.begin(), tail.end());
  const auto buffer = AudioBuffer::fromBytes(chained);
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->frames(), 67000u);
  EXPECT_GT(correlation(buffer->data, first, 2, 0), 0.95);

  // A chain whose parts differ in rate cannot be one buffer.
  Bytes mixed = makeOggVorbis(first, 2, 44100, 0.4f, 1);
  const Bytes other = makeOggVorbis(sineWave(5000, 2, 22050, 500), 2, 22050, 0.4f, 2);
  mixed.insert(mixed.end(), other.begin(), other.end());
  EXPECT_EQ(AudioBuffer::fromBytes(mixed), nullptr);
}

TEST(AudioBuffer, RefusesBytesThatAreNotAWholeVorbisStream) {
  const Bytes ogg = makeOggVorbis(sineWave(150000, 2, 44100, 440), 2, 44100, 0.9f);
  const auto pages = pageStarts(ogg);
  ASSERT_GE(pages.size(), 4u);  // headers, then audio pages

  Bytes garbage(4000);
  for (std::size_t i = 0; i < garbage.size(); ++i) garbage[i] = std::uint8_t(i * 31 + 7);
  struct Case {
    std::string name;
    Bytes bytes;
  };
  std::vector<Case> cases = {
      {"empty", {}},
      {"garbage", garbage},
      {"ogg but not vorbis", oggWithForeignPacket()},
      {"headers only", Bytes(ogg.begin(), ogg.begin() + std::ptrdiff_t(pages[2]))},
      {"without the last page", Bytes(ogg.begin(), ogg.begin() + std::ptrdiff_t(pages.back()))},
      {"one byte short", Bytes(ogg.begin(), ogg.end() - 1)},
  };
  for (std::size_t cut : {ogg.size() / 10, ogg.size() / 2, ogg.size() * 9 / 10}) {
    cases.push_back({"cut at " + std::to_string(cut), Bytes(ogg.begin(), ogg.begin() + std::ptrdiff_t(cut))});
  }
  {
    // A damaged audio page in the middle: its checksum fails and the decoder meets a hole.
    Bytes damaged = ogg;
    const std::size_t middle = pages[pages.size() / 2 + 1];
    damaged[middle + 40] ^= 0x5a;
    cases.push_back({"damaged middle page", damaged});
  }
  for (const auto& c : cases) {
    EXPECT_EQ(AudioBuffer::fromBytes(c.bytes), nullptr) << c.name;
    // Streamed, damage further in only shows when playing reaches it.
    if (c.name == "damaged middle page") continue;
    EXPECT_EQ(AudioBuffer::streamFromBytes(std::make_shared<const Bytes>(c.bytes)), nullptr) << c.name;
  }
  EXPECT_EQ(AudioBuffer::fromBytes(nullptr, 0), nullptr);
  ASSERT_NE(AudioBuffer::fromBytes(ogg), nullptr);
}

TEST(AudioBuffer, FromFileGivesNullForMissingOrEmptyFiles) {
  vesk::test::TempFolder dir("vesk-audio");
  const Bytes ogg = makeOggVorbis(sineWave(4410, 1, 44100, 440), 1, 44100);

  const auto buffer = AudioBuffer::fromFile(dir.write("se.ogg", ogg));
  ASSERT_NE(buffer, nullptr);
  EXPECT_EQ(buffer->frames(), 4410u);
  EXPECT_EQ(AudioBuffer::fromFile(dir.write("empty.ogg", Bytes{})), nullptr);
  EXPECT_EQ(AudioBuffer::fromFile(dir.path("missing.ogg")), nullptr);
}
