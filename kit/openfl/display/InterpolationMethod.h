#pragma once
// The colour space a gradient blends in: the colours as stored (RGB) or their linear
// light values ("linearRGB"), which keeps mid-tones from darkening.

namespace openfl::display {

enum class InterpolationMethod { RGB, LINEAR_RGB };

}  // namespace openfl::display
