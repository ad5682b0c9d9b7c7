#include "lime/utils/Deflate.h"

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include "runtime/Error.h"

namespace lime::utils {

namespace {

// Deflate cannot expand data by more than about 1032 to 1: a larger hint is a lie
// and is not worth an allocation.
constexpr std::size_t kMaxRatio = 1032;
// The counting pass's scratch output; zlib keeps its own window, so it is reused.
constexpr std::size_t kScratch = 64 * 1024;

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

struct DecompressorDeleter {
  void operator()(libdeflate_decompressor* decompressor) const { libdeflate_free_decompressor(decompressor); }
};

// One decompressor per thread: making one costs a few KiB and some set-up.
libdeflate_decompressor* threadDecompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, DecompressorDeleter> decompressor(
      libdeflate_alloc_decompressor());
  if (!decompressor) throw runtime::Error("Invalid Deflate data: cannot start inflater");
  return decompressor.get();
}

// The stream inflated into exactly `inflated` bytes, or nothing when it gives
// another count or fails; `consumed` receives its length.
std::optional<Bytes> inflateWithLibdeflate(const std::uint8_t* data, std::size_t size, std::size_t inflated,
                                           std::size_t* consumed) {
  std::size_t actualIn = 0;
  std::size_t actualOut = 0;
  Bytes out(inflated);
  if (libdeflate_deflate_decompress_ex(threadDecompressor(), data, size, out.data(), out.size(), &actualIn,
                                       &actualOut) != LIBDEFLATE_SUCCESS ||
      actualOut != inflated) {
    return std::nullopt;
  }
  if (consumed) *consumed = actualIn;
  return out;
}

// Inflates a stream zlib has measured into a buffer of its size.
Bytes zlibFill(const std::uint8_t* data, Deflate::Extent extent) {
  Inflater inflater;
  Bytes out(extent.inflated);
  std::size_t inPos = 0;
  std::size_t outPos = 0;
  for (;;) {
    std::size_t inSlice = std::min<std::size_t>(extent.compressed - inPos, UINT_MAX);
    std::size_t outSlice = std::min<std::size_t>(out.size() - outPos, UINT_MAX);
    inflater->next_in = const_cast<Bytef*>(data + inPos);
    inflater->avail_in = static_cast<uInt>(inSlice);
    inflater->next_out = out.data() + outPos;
    inflater->avail_out = static_cast<uInt>(outSlice);
    int result = inflate(inflater.get(), Z_NO_FLUSH);
    inPos += inSlice - inflater->avail_in;
    outPos += outSlice - inflater->avail_out;
    if (result == Z_STREAM_END && outPos == out.size()) return out;
    if (result != Z_OK) throw runtime::Error("Invalid Deflate data: inflater failure");
  }
}

}  // namespace

bool Deflate::plausible(std::size_t compressed, std::size_t inflated) {
  return compressed > SIZE_MAX / kMaxRatio || inflated <= compressed * kMaxRatio + 64;
}

Deflate::Extent Deflate::measure(const std::uint8_t* data, std::size_t size, std::size_t limit) {
  Inflater inflater;
  std::uint8_t scratch[kScratch];
  std::size_t inPos = 0;
  std::size_t outTotal = 0;
  for (;;) {
    // zlib counts in 32-bit units; feed in slices that fit.
    std::size_t inSlice = std::min<std::size_t>(size - inPos, UINT_MAX);
    inflater->next_in = const_cast<Bytef*>(data + inPos);
    inflater->avail_in = static_cast<uInt>(inSlice);
    inflater->next_out = scratch;
    inflater->avail_out = static_cast<uInt>(sizeof scratch);

    int result = inflate(inflater.get(), Z_NO_FLUSH);
    std::size_t read = inSlice - inflater->avail_in;
    std::size_t written = sizeof scratch - inflater->avail_out;
    inPos += read;
    outTotal += written;

    if (outTotal > limit) return {inPos, limit + 1};
    if (result == Z_STREAM_END) return {inPos, outTotal};
    if (result == Z_DATA_ERROR) {
      throw runtime::Error(std::string("Invalid Deflate data: ") + (inflater->msg ? inflater->msg : "corrupt stream"));
    }
    if (result == Z_MEM_ERROR) throw runtime::Error("Invalid Deflate data: out of memory");
    // Z_BUF_ERROR (no progress possible) or Z_OK: either the scratch is full, or the
    // input has run out before the final block.
    if (inflater->avail_out != 0 && inPos == size) throw runtime::Error("Truncated Deflate data");
    if (result != Z_OK && result != Z_BUF_ERROR) throw runtime::Error("Invalid Deflate data: inflater failure");
    // Both sides had room and nothing moved: zlib is stuck, never spin on it.
    if (read == 0 && written == 0 && inflater->avail_out != 0 && inflater->avail_in != 0) {
      throw runtime::Error("Invalid Deflate data: inflater made no progress");
    }
  }
}

std::optional<Bytes> Deflate::inflateExact(const std::uint8_t* data, std::size_t size, std::size_t inflated) {
  if (!plausible(size, inflated)) return std::nullopt;
  return inflateWithLibdeflate(data, size, inflated, nullptr);
}

Bytes Deflate::inflateRaw(const std::uint8_t* data, std::size_t size, std::size_t* consumed, std::size_t sizeHint) {
  // With only the hint known, libdeflate must also tell where the stream ends.
  if (sizeHint > 0 && plausible(size, sizeHint)) {
    if (auto out = inflateWithLibdeflate(data, size, sizeHint, consumed)) return std::move(*out);
  }
  // The hint was missing or wrong: count first, then fill a buffer of the right size.
  Extent extent = measure(data, size, SIZE_MAX - 1);
  if (consumed) *consumed = extent.compressed;
  return inflateMeasured(data, extent);
}

Bytes Deflate::inflateMeasured(const std::uint8_t* data, Extent extent) {
  if (auto out = inflateExact(data, extent.compressed, extent.inflated)) return std::move(*out);
  // zlib read the stream and libdeflate would not: let zlib fill the buffer too.
  return zlibFill(data, extent);
}

}  // namespace lime::utils
