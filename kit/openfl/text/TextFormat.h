#pragma once
// A text format: every value may be unset, so a format applied to text changes only
// what it sets. Sizes, margins, indent and leading are in pixels; ascent and descent
// are fractions of the size (a font's own measures, as an exported font gives them).

#include <cstdint>
#include <optional>
#include <string>

#include "openfl/text/TextFormatAlign.h"

namespace openfl::text {

class TextFormat {
 public:
  std::optional<std::string> font;
  std::optional<double> size;
  std::optional<std::uint32_t> color;
  std::optional<bool> bold;
  std::optional<bool> italic;
  std::optional<bool> underline;
  std::optional<TextFormatAlign> align;
  std::optional<double> leftMargin;
  std::optional<double> rightMargin;
  std::optional<double> indent;
  std::optional<double> leading;
  std::optional<double> ascent;
  std::optional<double> descent;

  TextFormat() = default;
  TextFormat(std::optional<std::string> font, std::optional<double> size = std::nullopt,
             std::optional<std::uint32_t> color = std::nullopt, std::optional<bool> bold = std::nullopt,
             std::optional<bool> italic = std::nullopt, std::optional<bool> underline = std::nullopt,
             std::optional<TextFormatAlign> align = std::nullopt);

  // The kit's format for new fields: "Times New Roman" 12 black, left aligned, no
  // margins, indent or leading.
  static TextFormat defaults();

  // Sets every value that `other` sets.
  void apply(const TextFormat& other);
  // Unsets every value that differs from `other`'s, as a format read back over a
  // range of text holds only what the whole range shares.
  void keepShared(const TextFormat& other);

  bool operator==(const TextFormat&) const = default;
};

}  // namespace openfl::text
