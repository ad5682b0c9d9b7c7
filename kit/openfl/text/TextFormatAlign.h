#pragma once
// How a paragraph's lines sit between the field's margins, with the kit's text forms
// "left", "center", "right" and "justify".

#include <optional>
#include <string_view>

namespace openfl::text {

enum class TextFormatAlign { LEFT, CENTER, RIGHT, JUSTIFY };

// The alignment a text names, or none for any other text.
std::optional<TextFormatAlign> textFormatAlignFromName(std::string_view name);
std::string_view nameOf(TextFormatAlign align);

}  // namespace openfl::text
