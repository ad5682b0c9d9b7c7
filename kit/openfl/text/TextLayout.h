#pragma once
// Lays a text out in a field with Pango: one paragraph per line break, each with the
// alignment, margins, indent and leading of the format at its first character, runs
// with their own font, size, colour and style. Measures are in pixels from the
// field's top left, inside a 2-pixel gutter, moved by the field's text offset.
// draw() paints the lines with PangoCairo, so a renderer shows what was measured.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "openfl/text/TextFormatRange.h"

typedef struct _cairo cairo_t;

namespace openfl::text {

class TextLayout {
 public:
  static constexpr double gutter = 2;

  struct Frame {
    double width = 100;
    double height = 100;
    double offsetX = 0;
    double offsetY = 0;
    bool wordWrap = false;
  };

  struct Line {
    std::size_t begin = 0;  // first character
    std::size_t end = 0;    // past the last character, before any line break
    double x = 0;           // left of the line's first character
    double top = 0;
    double width = 0;
    double ascent = 0;
    double descent = 0;
    double leading = 0;  // space after the line
    double baseline() const { return top + ascent; }
    double height() const { return ascent + descent; }
  };

  struct Caret {
    double x = 0;
    double top = 0;
    double height = 0;
  };

  TextLayout();
  ~TextLayout();
  TextLayout(TextLayout&&) noexcept;
  TextLayout& operator=(TextLayout&&) noexcept;

  // Lays `text` out with `formats` (ranges over it, later ones over earlier ones,
  // on top of `base`) in `frame`. '\n' breaks paragraphs.
  void update(std::u32string_view text, const TextFormat& base, const std::vector<TextFormatRange>& formats,
              const Frame& frame);

  const std::vector<Line>& lines() const { return lines_; }
  // The widest line and the lines' height from the first top to the last bottom; 0
  // for no text.
  double textWidth() const { return textWidth_; }
  double textHeight() const { return textHeight_; }

  // Where a caret before character `index` stands (past the end: after the text).
  Caret caretAt(std::size_t index) const;
  // The character boundary nearest a point in the field.
  std::size_t indexAt(double x, double y) const;

  void draw(cairo_t* cr) const;

 private:
  struct Paragraph;
  std::vector<Paragraph> paragraphs_;
  std::vector<Line> lines_;
  double textWidth_ = 0;
  double textHeight_ = 0;
  std::size_t length_ = 0;
};

}  // namespace openfl::text
