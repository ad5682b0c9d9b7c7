#include "lime/utils/Bytes.h"

#include <cstdio>

namespace lime::utils {

std::optional<Bytes> readFile(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return std::nullopt;
  Bytes bytes;
  std::uint8_t buffer[1 << 16];
  bool failed = false;
  for (;;) {
    std::size_t count = std::fread(buffer, 1, sizeof buffer, file);
    bytes.insert(bytes.end(), buffer, buffer + count);
    if (count < sizeof buffer) {
      failed = std::ferror(file) != 0;
      break;
    }
  }
  std::fclose(file);
  if (failed) return std::nullopt;
  return bytes;
}

}  // namespace lime::utils
