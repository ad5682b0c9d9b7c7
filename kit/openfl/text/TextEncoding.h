#pragma once
// The text classes keep text as characters (UTF-32) so that indexes, the caret and
// format ranges count characters; their public texts are UTF-8.

#include <string>
#include <string_view>

namespace openfl::text {

// Bytes that are not well-formed UTF-8 become U+FFFD each.
std::u32string decodeUtf8(std::string_view text);
std::string encodeUtf8(std::u32string_view text);

}  // namespace openfl::text
