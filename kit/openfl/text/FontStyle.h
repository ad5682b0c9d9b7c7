/*
 * Four font styles: bold and italic, each on or off.
 */
#pragma once

namespace openfl::text {

enum class FontStyle { REGULAR, BOLD, ITALIC, BOLD_ITALIC };

}  // namespace openfl::text
