/*
 * Bounds and hit tests come entirely from the stored drawing; the text string plays no part in
 * either, and neither member changes after construction.
 */
#include "openfl/text/StaticText.h"

namespace openfl::text {

StaticText::StaticText() = default;
StaticText::StaticText(display::Graphics graphics, std::string text)
    : graphics_(std::move(graphics)), text_(std::move(text)) {}
StaticText::~StaticText() = default;

geom::Rectangle StaticText::ownBounds() const { return graphics_.bounds(); }

bool StaticText::hitTestOwn(double localX, double localY, bool shape) const {
  return graphics_.hitTest(localX, localY, shape);
}

}  // namespace openfl::text
