#pragma once
// The type words of asset entries: they decide which lookups find an asset and how a
// preloaded asset is read.

namespace lime::utils {

struct AssetType {
  static constexpr const char* BINARY = "BINARY";
  static constexpr const char* FONT = "FONT";
  static constexpr const char* IMAGE = "IMAGE";
  static constexpr const char* MUSIC = "MUSIC";
  static constexpr const char* SOUND = "SOUND";
  static constexpr const char* TEMPLATE = "TEMPLATE";
  static constexpr const char* TEXT = "TEXT";
};

}  // namespace lime::utils
