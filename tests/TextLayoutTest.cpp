/*
 * Checks TextLayout, which turns UTF-32 text, a base format, format ranges and a Frame into
 * positioned lines, measures, carets, hit indices and Cairo drawing. Most tests build a layout
 * through laidOut, which decodes UTF-8 and calls update once. Several tests compare against an
 * independent measure: the same text laid out alone, one Pango layout of a whole paragraph, or
 * pixels painted on a Cairo surface. The long-text tests lean on pieceCharacters and
 * lineCharacters. They check that splitting the work into pieces, or shaping only a prefix, keeps
 * the same breaks, widths, carets and hits.
 */
#include <cairo.h>
#include <gtest/gtest.h>
#include <pango/pangocairo.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "openfl/text/TextEncoding.h"
#include "openfl/text/TextLayout.h"

namespace {

using openfl::text::decodeUtf8;
using openfl::text::TextFormat;
using openfl::text::TextFormatAlign;
using openfl::text::TextFormatRange;
using openfl::text::TextLayout;

TextFormat dejaVu(double size = 20) { return TextFormat("DejaVu Sans", size, 0x000000); }

// The text is decoded to code points before update, so range bounds and line indices count
// characters, not bytes.
TextLayout laidOut(std::string_view text, TextLayout::Frame frame = {}, TextFormat format = dejaVu(),
                   std::vector<TextFormatRange> ranges = {}) {
  TextLayout layout;
  layout.update(decodeUtf8(text), format, ranges, frame);
  return layout;
}

// A Frame lists width, height, the x and y text offset, then word wrap. A 1000 by 1000 unwrapped
// frame gives the short test texts room to stay on one line.
TextLayout::Frame wide() { return {1000, 1000}; }

TEST(TextLayout, WiderTextMeasuresWider) {
  struct Case {
    const char* narrow;
    TextFormat narrowFormat;
    const char* wider;
    TextFormat widerFormat;
  };
  TextFormat bold = dejaVu();
  bold.bold = true;
  // Each row pairs a narrower case with a wider one: thinner or fewer glyphs, a smaller size, or
  // regular against bold.
  const Case cases[] = {
      {"iii", dejaVu(), "WWW", dejaVu()},
      {"Hello", dejaVu(), "Hello, world", dejaVu()},
      {"Hello", dejaVu(12), "Hello", dejaVu(24)},
      {"Hello", dejaVu(), "Hello", bold},
  };
  for (const auto& c : cases) {
    double narrow = laidOut(c.narrow, wide(), c.narrowFormat).textWidth();
    double wider = laidOut(c.wider, wide(), c.widerFormat).textWidth();
    EXPECT_GT(narrow, 0) << c.narrow;
    EXPECT_GT(wider, narrow) << c.narrow << " against " << c.wider;
  }
}

TEST(TextLayout, ABiggerSizeMakesTallerLines) {
  EXPECT_GT(laidOut("Hello", wide(), dejaVu(24)).textHeight(), laidOut("Hello", wide(), dejaVu(12)).textHeight());
}

TEST(TextLayout, WordWrapBreaksAtTheFieldWidth) {
  const char* text = "one two three four five six seven eight nine ten";
  // With wrap on and 120 pixels less a gutter each side, this sentence cannot fit on two lines.
  TextLayout::Frame frame{120, 400, 0, 0, true};
  TextLayout wrapped = laidOut(text, frame);
  ASSERT_GT(wrapped.lines().size(), 2u);
  // Half a pixel of slack allows for rounding in measured line widths.
  for (const auto& line : wrapped.lines()) EXPECT_LE(line.width, 120 - 2 * TextLayout::gutter + 0.5);
  // Lines follow each other and together hold every character once.
  EXPECT_EQ(wrapped.lines().front().begin, 0u);
  for (std::size_t i = 1; i < wrapped.lines().size(); ++i) {
    EXPECT_EQ(wrapped.lines()[i].begin, wrapped.lines()[i - 1].end);
    EXPECT_GT(wrapped.lines()[i].top, wrapped.lines()[i - 1].top);
  }
  // The last line ends at the byte count, which equals the character count for this ASCII text.
  EXPECT_EQ(wrapped.lines().back().end, std::string(text).size());

  frame.wordWrap = false;
  TextLayout single = laidOut(text, frame);
  ASSERT_EQ(single.lines().size(), 1u);
  EXPECT_GT(single.textWidth(), 120);
  EXPECT_LT(single.textHeight(), wrapped.textHeight());
}

TEST(TextLayout, LineBreaksStartParagraphsAndLeadingSpacesThem) {
  TextLayout one = laidOut("first", wide());
  TextLayout three = laidOut("first\nsecond\n", wide());
  ASSERT_EQ(three.lines().size(), 3u);  // the trailing break opens an empty paragraph
  // The second line starts after "first" and its break: 5 + 1 = 6.
  EXPECT_EQ(three.lines()[1].begin, 6u);
  // Three lines of one size stack to three single-line heights, within half a pixel.
  EXPECT_NEAR(three.textHeight(), 3 * one.textHeight(), 0.5);

  TextFormat spaced = dejaVu();
  spaced.leading = 10;
  // Leading goes between lines: three lines have two gaps, so the height grows by 2 * 10.
  EXPECT_NEAR(laidOut("first\nsecond\n", wide(), spaced).textHeight(), three.textHeight() + 2 * 10, 0.5);
}

TEST(TextLayout, AlignmentMarginsAndIndentPlaceTheLine) {
  struct Case {
    TextFormatAlign align;
    double leftMargin;
    double rightMargin;
    double indent;
    double expectedX;  // for a line of width w in a 300-pixel field, with w subtracted below
    double widthShare;
  };
  // This is the width between the two gutters. RIGHT and CENTER place lines against it: for
  // example CENTER expects x = gutter + inner / 2 - width / 2.
  const double inner = 300 - 2 * TextLayout::gutter;
  const Case cases[] = {
      {TextFormatAlign::LEFT, 0, 0, 0, TextLayout::gutter, 0},
      {TextFormatAlign::LEFT, 10, 0, 5, TextLayout::gutter + 15, 0},
      {TextFormatAlign::RIGHT, 0, 0, 0, TextLayout::gutter + inner, 1},
      {TextFormatAlign::RIGHT, 0, 20, 0, TextLayout::gutter + inner - 20, 1},
      {TextFormatAlign::CENTER, 0, 0, 0, TextLayout::gutter + inner / 2, 0.5},
  };
  for (const auto& c : cases) {
    TextFormat format = dejaVu();
    format.align = c.align;
    format.leftMargin = c.leftMargin;
    format.rightMargin = c.rightMargin;
    format.indent = c.indent;
    TextLayout layout = laidOut("Hello", {300, 100}, format);
    const auto& line = layout.lines().at(0);
    // widthShare says how much of the line's own width pulls x left: 0 for LEFT, 1 for RIGHT and
    // 0.5 for CENTER.
    EXPECT_NEAR(line.x, c.expectedX - c.widthShare * line.width, 0.01) << int(c.align);
  }
}

TEST(TextLayout, TheTextOffsetMovesEveryLine) {
  TextLayout plain = laidOut("a\nb", wide());
  // An offset of 7 and 9 must move every line's x and top by exactly those amounts.
  TextLayout moved = laidOut("a\nb", {1000, 1000, 7, 9});
  for (std::size_t i = 0; i < plain.lines().size(); ++i) {
    EXPECT_DOUBLE_EQ(moved.lines()[i].x, plain.lines()[i].x + 7);
    EXPECT_DOUBLE_EQ(moved.lines()[i].top, plain.lines()[i].top + 9);
  }
}

TEST(TextLayout, AnExportedFontsAscentAndDescentSetTheLineHeight) {
  TextFormat format = dejaVu(20);
  // Ascent and descent are fractions of the size: 0.75 and 0.25 of 20 give 15 and 5, and the text
  // is 20 high.
  format.ascent = 0.75;
  format.descent = 0.25;
  TextLayout layout = laidOut("Hg", wide(), format);
  EXPECT_DOUBLE_EQ(layout.lines()[0].ascent, 15);
  EXPECT_DOUBLE_EQ(layout.lines()[0].descent, 5);
  EXPECT_DOUBLE_EQ(layout.textHeight(), 20);
}

TEST(TextLayout, RangesFormatTheirOwnCharactersOnly) {
  TextFormat big = dejaVu(40);
  // Characters 3 to 6 use the size-40 format. The mixed width must equal the two halves laid out
  // alone, within half a pixel.
  TextLayout mixed = laidOut("abcabc", wide(), dejaVu(), {{3, 6, big}});
  double small = laidOut("abc", wide()).textWidth();
  double large = laidOut("abc", wide(), big).textWidth();
  EXPECT_NEAR(mixed.textWidth(), small + large, 0.5);
}

TEST(TextLayout, CaretAndHitIndexAgree) {
  TextLayout layout = laidOut("abc\ndef", wide());
  // Caret 0 sits at the line start, and caret 7, after "def", sits at the second line's x plus its
  // width.
  EXPECT_DOUBLE_EQ(layout.caretAt(0).x, layout.lines()[0].x);
  EXPECT_GT(layout.caretAt(2).x, layout.caretAt(1).x);
  EXPECT_EQ(layout.caretAt(5).top, layout.lines()[1].top);
  EXPECT_NEAR(layout.caretAt(7).x, layout.lines()[1].x + layout.lines()[1].width, 0.01);
  // For indices at line starts, middles and ends, hitting a caret's vertical middle returns the
  // same index, so caretAt and indexAt invert each other.
  for (std::size_t index : {0u, 1u, 3u, 4u, 6u, 7u}) {
    auto caret = layout.caretAt(index);
    EXPECT_EQ(layout.indexAt(caret.x, caret.top + caret.height / 2), index) << index;
  }
  // Far right of a line is its end; below the text is the last line.
  EXPECT_EQ(layout.indexAt(900, layout.lines()[0].top + 1), 3u);
  // A point below the text falls on the last line, and x = 0 lies left of it, so the hit is that
  // line's first index, 4.
  EXPECT_EQ(layout.indexAt(0, 900), 4u);
}

TEST(TextLayout, EveryCharacterIsLaidOutIncludingNulAndOnesBeyondTheBasicPlane) {
  // The NUL and the character outside the basic plane are each one index, and the size-30 range
  // covers indices 1 and 2.
  std::u32string text = U"a";
  text.push_back(U'\0');
  text += U"b\U0001F600c";
  TextLayout layout;
  layout.update(text, dejaVu(), {{1, 3, dejaVu(30)}}, wide());
  ASSERT_EQ(layout.lines().size(), 1u);
  EXPECT_EQ(layout.lines()[0].end, text.size());
  double previous = -1;
  // Each caret from 0 to the end inclusive must lie strictly right of the one before, so no
  // character, NUL included, is skipped or laid out at zero width.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    EXPECT_GT(layout.caretAt(i).x, previous) << i;
    previous = layout.caretAt(i).x;
  }
  EXPECT_GT(layout.lines()[0].ascent, laidOut("a", wide()).lines()[0].ascent);  // the 30-pixel range counts
}

TEST(TextLayout, EmptyTextMeasuresNothingButHasACaretLine) {
  // No text measures 0 by 0, but one line is still kept and its caret has height.
  TextLayout layout = laidOut("", wide());
  EXPECT_EQ(layout.textWidth(), 0);
  EXPECT_EQ(layout.textHeight(), 0);
  ASSERT_EQ(layout.lines().size(), 1u);
  EXPECT_GT(layout.caretAt(0).height, 0);
}

// Ink lands inside the measured lines and nowhere else.
TEST(TextLayout, DrawingPaintsInsideTheMeasuredLines) {
  TextFormat format = dejaVu(24);
  format.color = 0x0000FF;
  // The offset of 10 and 5 moves the text inside the 200 by 100 surface, and the line boxes
  // checked below move with it.
  TextLayout layout = laidOut("Vesk\nplays", {200, 100, 10, 5}, format);
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 200, 100);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  layout.draw(cr);
  cairo_surface_flush(surface);
  // When VESK_TEXT_PNG is set, the surface is written to that path for inspection; the checks do
  // not depend on it.
  if (const char* out = std::getenv("VESK_TEXT_PNG")) cairo_surface_write_to_png(surface, out);

  const unsigned char* data = cairo_image_surface_get_data(surface);
  int stride = cairo_image_surface_get_stride(surface);
  int inkInside = 0;
  int inkOutside = 0;
  for (int y = 0; y < 100; ++y) {
    for (int x = 0; x < 200; ++x) {
      // ARGB32 pixels are read as native 32-bit words: shifting by 16 gives red and the low byte
      // gives blue. Ink therefore means little red and much blue against the white paint.
      std::uint32_t pixel = *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
      bool ink = ((pixel >> 16) & 0xFF) < 128 && (pixel & 0xFF) > 128;  // blue, not white
      bool inside = false;
      for (const auto& line : layout.lines())
        inside |=
            x >= line.x - 1 && x <= line.x + line.width + 1 && y >= line.top - 1 && y <= line.top + line.height() + 1;
      (inside ? inkInside : inkOutside) += ink;
    }
  }
  cairo_destroy(cr);
  cairo_surface_destroy(surface);
  EXPECT_GT(inkInside, 100);
  EXPECT_EQ(inkOutside, 0);
}

// Words of varied lengths, so lines break at different places.
std::string words(std::size_t characters) {
  static const char* const vocabulary[] = {"a",    "layout",          "of",  "text", "wraps", "at", "words", "wherever",
                                           "they", "extraordinarily", "end", "Vesk"};
  std::string text;
  for (std::size_t i = 0; text.size() < characters; ++i) {
    // (i * 7 + i / 3) % 12 walks the twelve words in a fixed scrambled order, so the text is
    // repeatable. resize then cuts it to exactly the requested length, possibly mid-word.
    text += vocabulary[(i * 7 + i / 3) % 12];
    text += ' ';
  }
  text.resize(characters);
  return text;
}

// A wrapped paragraph several pieces long breaks its lines where one Pango layout of
// the whole paragraph does, with a bold run across a piece's end.
TEST(TextLayout, ALongWrappedParagraphBreaksAsOneWholeLayoutDoes) {
  // The text spans more than three pieces. The bold run covers 300 characters on each side of the
  // first piece boundary, so the split must keep both formatting and wrap context across it.
  const std::string text = words(3 * TextLayout::pieceCharacters + 500);
  const std::size_t boldBegin = TextLayout::pieceCharacters - 300, boldEnd = TextLayout::pieceCharacters + 300;
  TextFormat bold;
  bold.bold = true;
  struct Case {
    const char* name;
    double indent;
  };
  // Each indent, negative included, is given to the reference through pango_layout_set_indent, so
  // both sides lay out the same paragraph.
  for (const Case& c : {Case{"no indent", 0}, Case{"indent", 30}, Case{"negative indent", -30}}) {
    SCOPED_TRACE(c.name);
    TextFormat format = dejaVu(16);
    format.indent = c.indent;
    TextLayout layout = laidOut(text, {300, 200, 0, 0, true}, format, {{boldBegin, boldEnd, bold}});

    PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    // The reference turns off metric hinting and hint style so its widths are unrounded and can
    // match TextLayout's within 0.01.
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(context, options);
    cairo_font_options_destroy(options);
    PangoLayout* whole = pango_layout_new(context);
    pango_layout_set_text(whole, text.c_str(), int(text.size()));
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_family_new("DejaVu Sans"));
    pango_attr_list_insert(attributes, pango_attr_size_new_absolute(16 * PANGO_SCALE));
    PangoAttribute* weight = pango_attr_weight_new(PANGO_WEIGHT_BOLD);
    weight->start_index = guint(boldBegin);
    weight->end_index = guint(boldEnd);
    pango_attr_list_insert(attributes, weight);
    pango_layout_set_attributes(whole, attributes);
    pango_attr_list_unref(attributes);
    // 300 less 4 pixels of gutter, wrapped at words and then characters, mirrors the Frame given
    // to TextLayout.
    pango_layout_set_width(whole, (300 - 4) * PANGO_SCALE);
    pango_layout_set_wrap(whole, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_indent(whole, int(c.indent * PANGO_SCALE));

    const auto& lines = layout.lines();
    // Counts and byte starts and ends must match exactly, and widths within 0.01. Each top must
    // follow the line above with no gap.
    ASSERT_EQ(lines.size(), std::size_t(pango_layout_get_line_count(whole)));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      PangoLayoutLine* line = pango_layout_get_line_readonly(whole, int(i));
      PangoRectangle logical;
      pango_layout_line_get_extents(line, nullptr, &logical);
      ASSERT_EQ(lines[i].begin, std::size_t(line->start_index)) << "line " << i;
      ASSERT_EQ(lines[i].end, std::size_t(line->start_index + line->length)) << "line " << i;
      EXPECT_NEAR(lines[i].width, double(logical.width) / PANGO_SCALE, 0.01) << "line " << i;
      if (i > 0) EXPECT_DOUBLE_EQ(lines[i].top, lines[i - 1].top + lines[i - 1].height()) << "line " << i;
    }
    EXPECT_EQ(lines.back().end, text.size());
    g_object_unref(whole);
    g_object_unref(context);
  }
}

// Carets and hits far into a long text agree once the Pango lines of the first
// paragraphs were let go and are shaped again.
TEST(TextLayout, CaretsAndHitsAgreeFarIntoALongText) {
  std::string text;
  // Six hundred short paragraphs, then one long one, give many lines for the later lookups.
  for (int i = 0; i < 600; ++i) text += words(std::size_t(20 + i % 50)) + "\n";
  text += words(2 * TextLayout::pieceCharacters);
  TextLayout layout = laidOut(text, {300, 200, 0, 0, true}, dejaVu(16));
  const std::size_t lines = layout.lineCount();
  // The order jumps to late lines, back to line index 5 and out to the end again, so early
  // paragraphs are revisited after far ones were visited.
  for (std::size_t lineIndex : {std::size_t(3), std::size_t(300), lines - 40, std::size_t(5), lines - 1}) {
    const TextLayout::Line line = layout.line(lineIndex);
    // The middle character of the line is taken, so its caret must lie strictly right of the
    // line's x.
    const std::size_t index = line.begin + (line.end - line.begin) / 2;
    const TextLayout::Caret caret = layout.caretAt(index);
    EXPECT_EQ(caret.top, line.top) << lineIndex;
    EXPECT_GT(caret.x, line.x) << lineIndex;
    EXPECT_EQ(layout.indexAt(caret.x, caret.top + caret.height / 2), index) << lineIndex;
  }
}

// A line that does not wrap shapes its first characters only: a line of a million
// characters measures as far as those.
TEST(TextLayout, AnOverlongLineThatDoesNotWrapIsShapedForItsFirstCharacters) {
  // A million characters without wrapping stay one line, but only the first lineCharacters are
  // shaped. The line's width must equal a layout of just that prefix.
  const std::string text = words(1000000);
  TextLayout layout = laidOut(text + "\nnext", {300, 200}, dejaVu(16));
  ASSERT_EQ(layout.lineCount(), 2u);
  EXPECT_EQ(layout.lines()[0].end, text.size());
  EXPECT_EQ(layout.lines()[1].begin, text.size() + 1);
  const double shaped = laidOut(text.substr(0, TextLayout::lineCharacters), {300, 200}, dejaVu(16)).textWidth();
  EXPECT_NEAR(layout.lines()[0].width, shaped, 0.01);
  // A caret past the shaped characters stands at the shaped end.
  EXPECT_NEAR(layout.caretAt(text.size()).x, layout.lines()[0].x + shaped, 0.01);

  // A line separator still breaks a line that does not wrap, short or overlong.
  for (const std::string& tail : {std::string("cd"), text}) {
    TextLayout separated = laidOut("ab\u2028" + tail, {300, 200}, dejaVu(16));
    ASSERT_EQ(separated.lineCount(), 2u);
    EXPECT_EQ(separated.lines()[1].begin, 3u);
    EXPECT_EQ(separated.lines()[1].end, 3 + tail.size());
  }
}

}  // namespace
