#pragma once
// Raw Deflate streams (no zlib or gzip wrapper), as zip entries carry them.
//
// A stream is inflated into a buffer of exactly its inflated size: when the size is
// not known for sure, a first pass counts it (without keeping the output), so memory
// for an entry is its inflated size and not the doubling of a growing buffer.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "lime/utils/Bytes.h"

namespace lime::utils {

class Deflate {
 public:
  // Where a stream ends and what it inflates to.
  struct Extent {
    std::size_t compressed = 0;  // bytes of the stream, up to its final block
    std::size_t inflated = 0;
  };

  // Inflates the Deflate stream that starts at data[0]. Bytes after the stream's
  // final block are left alone; when consumed is given it receives the stream's
  // length in bytes, so a caller can find what follows it. sizeHint (an untrusted
  // expected output size) is tried first and checked.
  // Raises runtime::Error "Invalid Deflate data: <reason>" for a corrupt stream and
  // "Truncated Deflate data" when the input ends before the stream does.
  static Bytes inflateRaw(const std::uint8_t* data, std::size_t size, std::size_t* consumed = nullptr,
                          std::size_t sizeHint = 0);

  // Walks the stream without keeping its output, stopping once it inflates past
  // limit (then inflated is limit + 1 and compressed is where it stopped). Raises as
  // inflateRaw.
  static Extent measure(const std::uint8_t* data, std::size_t size, std::size_t limit);

  // The stream inflated into exactly `inflated` bytes, when the stream in data[0,
  // size) ends there and gives that many; nothing when it does not check out.
  static std::optional<Bytes> inflateExact(const std::uint8_t* data, std::size_t size, std::size_t inflated);

  // Whether `compressed` bytes of Deflate can inflate to `inflated` bytes (Deflate
  // expands by at most about 1032 to 1).
  static bool plausible(std::size_t compressed, std::size_t inflated);

  // A stream that measure() walked to its end, inflated into a buffer of its size.
  static Bytes inflateMeasured(const std::uint8_t* data, Extent extent);
};

}  // namespace lime::utils
