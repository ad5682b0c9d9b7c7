#pragma once
// A private temporary folder that lives as long as its owner: removed with all it
// holds when the owner goes, whether the test passed, failed or threw.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

#include "support/Process.h"

namespace vesk::test {

class TempFolder {
 public:
  // Throws std::runtime_error when the folder cannot be made.
  explicit TempFolder(const std::string& prefix = "vesk-test") : path_(makeTemporaryFolder(prefix)) {}
  ~TempFolder() { removeFolder(path_.string()); }

  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const std::filesystem::path& path() const { return path_; }
  // The path of `relative` inside the folder, whether or not it exists.
  std::string path(const std::string& relative) const { return (path_ / relative).string(); }
  std::string operator/(const std::string& relative) const { return path(relative); }

  // Writes `relative` (making its folders) and gives its full path; throws
  // std::runtime_error when it cannot.
  std::string write(const std::string& relative, std::span<const std::uint8_t> bytes) const {
    return writeRaw(relative, reinterpret_cast<const char*>(bytes.data()), bytes.size());
  }
  std::string write(const std::string& relative, std::string_view text) const {
    return writeRaw(relative, text.data(), text.size());
  }

 private:
  std::string writeRaw(const std::string& relative, const char* data, std::size_t size) const {
    const auto file = path_ / relative;
    std::filesystem::create_directories(file.parent_path());
    std::ofstream out(file, std::ios::binary);
    out.write(data, std::streamsize(size));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file.string();
  }

  std::filesystem::path path_;
};

}  // namespace vesk::test
