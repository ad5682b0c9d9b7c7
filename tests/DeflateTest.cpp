/*
 * Checks Deflate::inflateRaw against streams made by zlib's own raw deflater. It checks round
 * trips for several sizes and output size hints, that inflation stops at the end of the stream and
 * reports how many input bytes it used, and the messages raised for truncated or malformed input.
 * The helpers build the compressed input and capture the error text of a failing call.
 */
#include <gtest/gtest.h>
#include <zlib.h>

#include <random>

#include "lime/utils/Deflate.h"
#include "runtime/Error.h"
#include "support/Errors.h"

using lime::utils::Bytes;
using lime::utils::Deflate;

namespace {

// Compresses with zlib's own deflater in raw mode, as zip writers do.
Bytes deflateRaw(const Bytes& input, int level = 9) {
  z_stream stream{};
  // Negative window bits make zlib write raw Deflate with no zlib header or checksum.
  EXPECT_EQ(deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY), Z_OK);
  // deflateBound gives the worst-case compressed size, so the single Z_FINISH call below always
  // has room to finish the stream.
  Bytes out(deflateBound(&stream, input.size()));
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = out.data();
  stream.avail_out = static_cast<uInt>(out.size());
  EXPECT_EQ(deflate(&stream, Z_FINISH), Z_STREAM_END);
  out.resize(stream.total_out);
  deflateEnd(&stream);
  return out;
}

Bytes sample(std::size_t size) {
  Bytes bytes(size);
  // A fixed seed keeps the noise, and so every compressed stream, the same on every run.
  std::mt19937 random(42);
  // Half text-like, half noise: exercises both compressed and stored blocks.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = i % 2000 < 1000 ? "abcab"[i % 5] : random() & 0xFF;
  return bytes;
}

std::string inflateErrorOf(const Bytes& input) {
  return errorOf([&] { Deflate::inflateRaw(input.data(), input.size()); });
}

}  // namespace

TEST(Deflate, RoundTripsWhateverTheSizeHintSays) {
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{70000}, std::size_t{1} << 20}) {
    Bytes input = sample(size);
    Bytes packed = deflateRaw(input);
    // A hint may be missing, exact, too small or absurdly large; the output is the same.
    for (std::size_t hint : {std::size_t{0}, size, size / 3, std::size_t{0xFFFFFFFF}}) {
      std::size_t consumed = 0;
      // The consumed count must equal the whole compressed stream for every hint.
      EXPECT_EQ(Deflate::inflateRaw(packed.data(), packed.size(), &consumed, hint), input) << size << " " << hint;
      EXPECT_EQ(consumed, packed.size());
    }
  }
}

TEST(Deflate, StopsAtTheStreamEndAndReportsItsLength) {
  Bytes input = sample(5000);
  Bytes packed = deflateRaw(input);
  Bytes followed = packed;
  // Bytes appended after a complete stream must be left unread: the output is unchanged and
  // consumed stops at the stream's end.
  for (std::uint8_t b : {0x50, 0x4B, 0x07, 0x08, 0xFF}) followed.push_back(b);
  std::size_t consumed = 0;
  EXPECT_EQ(Deflate::inflateRaw(followed.data(), followed.size(), &consumed), input);
  EXPECT_EQ(consumed, packed.size());
}

TEST(Deflate, CorruptOrUnfinishedStreamsRaise) {
  Bytes packed = deflateRaw(sample(5000));
  struct Case {
    const char* what;
    Bytes input;
    const char* text;
  } cases[] = {
      {"empty input", {}, "Truncated Deflate data"},
      {"cut in half", Bytes(packed.begin(), packed.begin() + packed.size() / 2), "Truncated Deflate data"},
      {"last byte missing", Bytes(packed.begin(), packed.end() - 1), "Truncated Deflate data"},
      {"reserved block type", {0x07, 0x00}, "Invalid Deflate data: invalid block type"},
      {"stored block length check fails",
       {0x01, 0x05, 0x00, 0x05, 0x00, 'a', 'b', 'c', 'd', 'e'},
       "Invalid Deflate data: invalid stored block lengths"},
      {"a zlib stream is not raw Deflate",
       {0x78, 0x9C, 0xCB, 0x48, 0xCD, 0xC9, 0xC9, 0x07, 0x00, 0x06, 0x2C, 0x02, 0x15},
       "Invalid Deflate data: invalid stored block lengths"},
  };
  for (const auto& c : cases) EXPECT_EQ(inflateErrorOf(c.input), c.text) << c.what;
}
