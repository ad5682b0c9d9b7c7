#pragma once
// How a display object's colours combine with what lies below it, by the names the
// kit's users write.

#include <optional>
#include <string>
#include <string_view>

namespace openfl::display {

enum class BlendMode {
  ADD,
  ALPHA,
  DARKEN,
  DIFFERENCE,
  ERASE,
  HARDLIGHT,
  INVERT,
  LAYER,
  LIGHTEN,
  MULTIPLY,
  NORMAL,
  OVERLAY,
  SCREEN,
  SHADER,
  SUBTRACT,
};

// "add", "alpha", ... "subtract".
std::string_view blendModeName(BlendMode mode);
// The mode of a name; none for an unknown name.
std::optional<BlendMode> blendModeFromName(std::string_view name);

}  // namespace openfl::display
