#pragma once
// Where two line segments meet: cut straight ("bevel"), extended to a point up to the
// miter limit ("miter"), or rounded ("round").

namespace openfl::display {

enum class JointStyle { BEVEL, MITER, ROUND };

}  // namespace openfl::display
