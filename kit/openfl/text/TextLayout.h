#pragma once
// Lays a text out in a field with Pango: one paragraph per line break, each with the
// alignment, margins, indent and leading of the format at its first character, runs
// with their own font, size, colour and style. Measures are in pixels from the
// field's top left, inside a 2-pixel gutter, moved by the field's text offset.
// draw() paints the lines with PangoCairo, so a renderer shows what was measured.
//
// The text is laid out from the top down and only as far as a question needs:
// drawing what a field shows of a text of millions of characters shapes the lines
// shown and those above them, not the whole text; whole-text measures (lines(),
// lineCount(), textWidth(), textHeight()) lay everything out once asked. A wrapped
// paragraph longer than `pieceCharacters` is shaped in pieces that each end where a
// line starts, so one without breaks costs what its first lines cost. Pango's own
// layouts are kept for a bounded number of pieces and characters and made again
// when needed. A line that does not wrap is shaped for its first `lineCharacters`
// characters only: the rest of such a line neither draws nor counts in its width.

#include <cstddef>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "openfl/text/TextFormatRange.h"

typedef struct _cairo cairo_t;

namespace openfl::text {

class TextLayout {
 public:
  static constexpr double gutter = 2;
  // The most characters of one paragraph shaped at once while lines wrap.
  static constexpr std::size_t pieceCharacters = 4096;
  // The most characters one line is shaped for.
  static constexpr std::size_t lineCharacters = 32768;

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

  // Takes `text` to lay out with `formats` (ranges over it, later ones over earlier
  // ones, on top of `base`) in `frame`. '\n' breaks paragraphs. Nothing is shaped
  // until asked for.
  void update(std::u32string_view text, const TextFormat& base, const std::vector<TextFormatRange>& formats,
              const Frame& frame);
  // The same without a copy of `text`, which the caller keeps alive and unchanged
  // until the next update: a field's own text of megabytes is not copied again.
  void updateBorrowed(std::u32string_view text, const TextFormat& base, const std::vector<TextFormatRange>& formats,
                      const Frame& frame);

  // Every line, the whole text laid out.
  const std::vector<Line>& lines() const;
  std::size_t lineCount() const { return lines().size(); }
  // Whether line `index` exists, laying out only as far as needed to tell.
  bool hasLine(std::size_t index) const;
  // Line `index`, which must exist (hasLine).
  Line line(std::size_t index) const;
  // Whether `y` lies at or below the last line's bottom, laying out as far as `y`.
  bool isBelowText(double y) const;

  // The widest line and the lines' height from the first top to the last bottom; 0
  // for no text. Both lay the whole text out.
  double textWidth() const;
  double textHeight() const;

  // Where a caret before character `index` stands (past the end: after the text).
  Caret caretAt(std::size_t index) const;
  // The character boundary nearest a point in the field.
  std::size_t indexAt(double x, double y) const;

  // Paints the lines from `firstLine` on, moved up so that it stands where the first
  // line does, down to the frame's bottom; only those lines are laid out.
  void draw(cairo_t* cr, std::size_t firstLine = 0) const;

 private:
  struct Piece;
  struct Shaped;
  struct Style;

  // Lays out the next piece of text; false once the whole text is laid out.
  bool layOutNext() const;
  // The Pango lines of `piece`, shaped again if they were let go.
  const Shaped& shapedOf(std::size_t piece) const;
  Shaped shape(const Piece& piece, const Style& style) const;
  void hold(std::size_t piece, Shaped shaped) const;
  Style styleOf(std::size_t paragraphBegin) const;
  // The piece holding line `index` / character `index` (both laid out already).
  std::size_t pieceOfLine(std::size_t index) const;
  std::size_t pieceOfCharacter(std::size_t index) const;

  std::unique_ptr<std::u32string> ownText_;  // the text when copied, kept in place across moves
  std::u32string_view text_;
  TextFormat base_;
  // What the ranges set, over disjoint stretches of the text in order.
  std::vector<TextFormatRange> segments_;
  Frame frame_;

  // Laid out so far, from the top.
  mutable std::vector<Piece> pieces_;
  mutable std::vector<Line> lines_;
  mutable std::size_t next_ = 0;            // where the next piece starts
  mutable std::size_t paragraphBegin_ = 0;  // the paragraph `next_` is in
  mutable std::size_t paragraphEnd_ = 0;
  mutable double nextTop_ = 0;
  mutable bool complete_ = false;
  mutable double widest_ = 0;
  // Pieces whose Pango lines are kept, the earliest kept first.
  mutable std::deque<std::size_t> held_;
  mutable std::size_t heldCharacters_ = 0;
};

}  // namespace openfl::text
