#pragma once
// How a gradient fill spreads its colours: along a line ("linear") or outward from a
// focal point to a circle ("radial").

namespace openfl::display {

enum class GradientType { LINEAR, RADIAL };

}  // namespace openfl::display
