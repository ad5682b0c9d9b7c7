#pragma once
// The filter kinds of a frame object's filter list, by the number that starts each
// entry.

namespace swf::exporters::core {

enum class FilterType { BlurFilter = 0, ColorMatrixFilter = 1, DropShadowFilter = 2, GlowFilter = 3 };

}  // namespace swf::exporters::core
