#include "lime/utils/Deflate.h"

#include <zlib.h>

#include <algorithm>
#include <climits>
#include <string>

#include "runtime/Error.h"

namespace lime::utils {

namespace {

// Deflate cannot expand data by more than about 1032 to 1, so a size hint larger
// than that bound is a lie. Even a plausible hint comes from an untrusted header, so
// it sizes at most the first 16 MiB; past that the buffer grows as data arrives.
constexpr std::size_t kMaxRatio = 1032;
constexpr std::size_t kMaxTrustedHint = 16 * 1024 * 1024;
constexpr std::size_t kChunk = 64 * 1024;

class Inflater {
 public:
  Inflater() {
    if (inflateInit2(&stream_, -MAX_WBITS) != Z_OK) throw runtime::Error("Invalid Deflate data: cannot start inflater");
  }
  ~Inflater() { inflateEnd(&stream_); }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
  z_stream* operator->() { return &stream_; }
  z_stream* get() { return &stream_; }

 private:
  z_stream stream_{};
};

}  // namespace

Bytes Deflate::inflateRaw(const std::uint8_t* data, std::size_t size, std::size_t* consumed, std::size_t sizeHint) {
  Inflater inflater;
  Bytes out;
  std::size_t hintCap = size > SIZE_MAX / kMaxRatio ? SIZE_MAX : size * kMaxRatio + 64;
  // One byte more than the hint: with an exact hint zlib fills the buffer before it
  // has seen the end-of-stream code, and the buffer would grow for nothing.
  out.resize(std::max<std::size_t>(std::min({sizeHint, hintCap, kMaxTrustedHint}) + 1, 256));

  std::size_t inPos = 0;
  std::size_t outPos = 0;
  for (;;) {
    // zlib counts in 32-bit units; feed and drain in slices that fit.
    std::size_t inSlice = std::min<std::size_t>(size - inPos, UINT_MAX);
    if (outPos == out.size()) out.resize(out.size() + std::max(kChunk, out.size() / 2));
    std::size_t outSlice = std::min<std::size_t>(out.size() - outPos, UINT_MAX);
    inflater->next_in = const_cast<Bytef*>(data + inPos);
    inflater->avail_in = static_cast<uInt>(inSlice);
    inflater->next_out = out.data() + outPos;
    inflater->avail_out = static_cast<uInt>(outSlice);

    int result = inflate(inflater.get(), Z_NO_FLUSH);
    std::size_t read = inSlice - inflater->avail_in;
    std::size_t written = outSlice - inflater->avail_out;
    inPos += read;
    outPos += written;

    if (result == Z_STREAM_END) break;
    if (result == Z_DATA_ERROR) {
      throw runtime::Error(std::string("Invalid Deflate data: ") + (inflater->msg ? inflater->msg : "corrupt stream"));
    }
    if (result == Z_MEM_ERROR) throw runtime::Error("Invalid Deflate data: out of memory");
    // Z_BUF_ERROR (no progress possible) or Z_OK: either more room is needed, or the
    // input has run out before the final block.
    if (inflater->avail_out != 0 && inPos == size) throw runtime::Error("Truncated Deflate data");
    if (result != Z_OK && result != Z_BUF_ERROR) throw runtime::Error("Invalid Deflate data: inflater failure");
    // Both sides had room and nothing moved: zlib is stuck, never spin on it.
    if (read == 0 && written == 0 && inflater->avail_out != 0 && inflater->avail_in != 0) {
      throw runtime::Error("Invalid Deflate data: inflater made no progress");
    }
  }
  out.resize(outPos);
  // Give back a buffer grown well past the data, but don't pay a copy for a few bytes.
  if (out.capacity() - outPos > outPos / 8 + 4096) out.shrink_to_fit();
  if (consumed) *consumed = inPos;
  return out;
}

}  // namespace lime::utils
