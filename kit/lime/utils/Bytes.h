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

// The whole regular file, read in one go at the length it has when opened; nothing
// when it cannot be opened (missing, not permitted). An empty file gives empty bytes.
// Raises runtime::Error "Cannot read \"<path>\": <why>" for what is no regular file
// (a folder, a FIFO, a device: "not a regular file") and for a failed read.
std::optional<Bytes> readFileForLoad(const std::string& path);

// As readFileForLoad, but nothing for every file that cannot be read.
std::optional<Bytes> readFile(const std::string& path);

inline std::string_view asText(const Bytes& bytes) {
  return std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

}  // namespace lime::utils
