#pragma once
// Raw bytes as the kit passes them around, and reading whole files.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace lime::utils {

using Bytes = std::vector<std::uint8_t>;
using SharedBytes = std::shared_ptr<const Bytes>;

// The whole file, or nothing when it cannot be opened or read. An empty file gives
// empty bytes.
std::optional<Bytes> readFile(const std::string& path);

inline std::string_view asText(const Bytes& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace lime::utils
