#pragma once
// How a line's thickness follows the transform it is drawn under: fully ("normal"),
// not at all ("none"), or only with the vertical or horizontal scale.

namespace openfl::display {

enum class LineScaleMode { NORMAL, NONE, VERTICAL, HORIZONTAL };

}  // namespace openfl::display
