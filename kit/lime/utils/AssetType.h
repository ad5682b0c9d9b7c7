#pragma once
// The type words of asset entries: they decide which lookups find an asset and how a
// preloaded asset is read.

#include <string_view>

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

// What a type word asks for, read once so the code switches on it; any other word is
// Other. "SOUND" and "MUSIC" are looked up alike; music alone stays encoded and is
// decoded as it plays.
enum class AssetKind { Binary, Font, Image, Music, Sound, Template, Text, Other };

inline bool isSoundKind(AssetKind kind) { return kind == AssetKind::Sound || kind == AssetKind::Music; }

inline AssetKind assetKind(std::string_view word) {
  if (word == AssetType::BINARY) return AssetKind::Binary;
  if (word == AssetType::FONT) return AssetKind::Font;
  if (word == AssetType::IMAGE) return AssetKind::Image;
  if (word == AssetType::MUSIC) return AssetKind::Music;
  if (word == AssetType::SOUND) return AssetKind::Sound;
  if (word == AssetType::TEMPLATE) return AssetKind::Template;
  if (word == AssetType::TEXT) return AssetKind::Text;
  return AssetKind::Other;
}

}  // namespace lime::utils
