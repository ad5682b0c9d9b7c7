/*
 * Maps alignments to and from their text names; matching is exact and case-sensitive, so "Left"
 * gives no alignment.
 */
#include "openfl/text/TextFormatAlign.h"

namespace openfl::text {

std::optional<TextFormatAlign> textFormatAlignFromName(std::string_view name) {
  if (name == "left") return TextFormatAlign::LEFT;
  if (name == "center") return TextFormatAlign::CENTER;
  if (name == "right") return TextFormatAlign::RIGHT;
  if (name == "justify") return TextFormatAlign::JUSTIFY;
  return std::nullopt;
}

std::string_view nameOf(TextFormatAlign align) {
  switch (align) {
    case TextFormatAlign::LEFT:
      return "left";
    case TextFormatAlign::CENTER:
      return "center";
    case TextFormatAlign::RIGHT:
      return "right";
    case TextFormatAlign::JUSTIFY:
      return "justify";
  }
  // Reached only for a value outside the four named ones, which then reads as "left".
  return "left";
}

}  // namespace openfl::text
