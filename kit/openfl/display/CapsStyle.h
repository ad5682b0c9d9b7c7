#pragma once
// The ends of an open line: cut at the end point ("none"), a half disc ("round"), or a
// half square ("square").

namespace openfl::display {

enum class CapsStyle { NONE, ROUND, SQUARE };

}  // namespace openfl::display
