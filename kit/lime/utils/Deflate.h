#pragma once
// Raw Deflate streams (no zlib or gzip wrapper), as zip entries carry them.

#include <cstddef>
#include <cstdint>

#include "lime/utils/Bytes.h"

namespace lime::utils {

class Deflate {
 public:
  // Inflates the Deflate stream that starts at data[0]. Bytes after the stream's
  // final block are left alone; when consumed is given it receives the stream's
  // length in bytes, so a caller can find what follows it. sizeHint (an untrusted
  // expected output size) only sizes the first allocation.
  // Raises runtime::Error "Invalid Deflate data: <reason>" for a corrupt stream and
  // "Truncated Deflate data" when the input ends before the stream does.
  static Bytes inflateRaw(const std::uint8_t* data, std::size_t size, std::size_t* consumed = nullptr,
                          std::size_t sizeHint = 0);
};

}  // namespace lime::utils
