#pragma once
// Whether a bitmap is drawn on whole pixels: never, always, or when it is only
// translated and not scaled or turned ("auto").

namespace openfl::display {

enum class PixelSnapping {
  NEVER,
  ALWAYS,
  AUTO,
};

}  // namespace openfl::display
