#pragma once
// Text drawn from an exported font's glyph outlines: a finished drawing and the
// characters it shows. Neither changes once made.

#include <string>

#include "openfl/display/DisplayObject.h"
#include "openfl/display/Graphics.h"

namespace openfl::text {

class StaticText : public display::DisplayObject {
 public:
  StaticText();
  StaticText(display::Graphics graphics, std::string text);
  ~StaticText() override;

  const std::string& text() const { return text_; }
  const display::Graphics& graphics() const { return graphics_; }

  geom::Rectangle ownBounds() const override;
  bool hitTestOwn(double localX, double localY, bool shape) const override;

 private:
  display::Graphics graphics_;
  std::string text_;
};

}  // namespace openfl::text
