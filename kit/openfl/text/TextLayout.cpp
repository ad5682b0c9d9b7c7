#include "openfl/text/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "runtime/TextScan.h"

namespace openfl::text {

namespace {

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;

// Pango's lines are kept for this many pieces and characters at most; past that the
// earliest kept are let go, to be shaped again if asked for.
constexpr std::size_t kHeldPieces = 256;
constexpr std::size_t kHeldCharacters = std::size_t(1) << 17;

// The kit's generic names as fontconfig's.
std::string familyOf(const std::string& font) {
  if (font == "_sans") return "sans-serif";
  if (font == "_serif") return "serif";
  if (font == "_typewriter") return "monospace";
  return font;
}

PangoContext* sharedContext() {
  // One context for the event-loop thread; metrics unhinted so measures do not
  // depend on the pixel grid.
  static thread_local std::unique_ptr<PangoContext, GObjectUnref> context = [] {
    PangoContext* made = pango_font_map_create_context(pango_cairo_font_map_get_default());
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    pango_cairo_context_set_font_options(made, options);
    cairo_font_options_destroy(options);
    return std::unique_ptr<PangoContext, GObjectUnref>(made);
  }();
  return context.get();
}

double pixels(int pangoUnits) { return double(pangoUnits) / PANGO_SCALE; }
int pangoUnits(double pixels) { return int(std::lround(pixels * PANGO_SCALE)); }

void addAttributes(PangoAttrList* list, const TextFormat& format, guint startByte, guint endByte) {
  auto add = [&](PangoAttribute* attribute) {
    attribute->start_index = startByte;
    attribute->end_index = endByte;
    pango_attr_list_insert(list, attribute);
  };
  if (format.font) add(pango_attr_family_new(familyOf(*format.font).c_str()));
  // Pango has no size 0: such text is laid out at the smallest size it takes.
  if (format.size) add(pango_attr_size_new_absolute(std::max(1, pangoUnits(*format.size))));
  if (format.color) {
    std::uint32_t c = *format.color;
    add(pango_attr_foreground_new(guint16(((c >> 16) & 0xFF) * 257), guint16(((c >> 8) & 0xFF) * 257),
                                  guint16((c & 0xFF) * 257)));
  }
  if (format.bold) add(pango_attr_weight_new(*format.bold ? PANGO_WEIGHT_BOLD : PANGO_WEIGHT_NORMAL));
  if (format.italic) add(pango_attr_style_new(*format.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL));
  if (format.underline)
    add(pango_attr_underline_new(*format.underline ? PANGO_UNDERLINE_SINGLE : PANGO_UNDERLINE_NONE));
}

// The first of `segments` (disjoint, in order) that ends after `index`.
std::vector<TextFormatRange>::const_iterator segmentFrom(const std::vector<TextFormatRange>& segments,
                                                         std::size_t index) {
  return std::upper_bound(segments.begin(), segments.end(), index,
                          [](std::size_t at, const TextFormatRange& s) { return at < s.end; });
}

// `ranges` as disjoint stretches in order, each holding what the ranges over it set,
// applied in the ranges' order.
std::vector<TextFormatRange> segmentsOf(const std::vector<TextFormatRange>& ranges, std::size_t length) {
  std::vector<TextFormatRange> segments;
  bool disjoint = true;
  std::size_t previousEnd = 0;
  for (const auto& range : ranges) {
    if (range.begin >= range.end) continue;
    disjoint &= range.begin >= previousEnd;
    previousEnd = range.end;
  }
  if (disjoint) {
    for (const auto& range : ranges) {
      std::size_t end = std::min(range.end, length);
      if (range.begin < end) segments.push_back({range.begin, end, range.format});
    }
    return segments;
  }
  std::vector<std::size_t> bounds;
  for (const auto& range : ranges) {
    bounds.push_back(std::min(range.begin, length));
    bounds.push_back(std::min(range.end, length));
  }
  std::sort(bounds.begin(), bounds.end());
  bounds.erase(std::unique(bounds.begin(), bounds.end()), bounds.end());
  for (std::size_t i = 0; i + 1 < bounds.size(); ++i) {
    TextFormatRange segment{bounds[i], bounds[i + 1], {}};
    bool covered = false;
    for (const auto& range : ranges) {
      if (range.begin <= segment.begin && segment.end <= range.end) {
        segment.format.apply(range.format);
        covered = true;
      }
    }
    if (covered) segments.push_back(std::move(segment));
  }
  return segments;
}

}  // namespace

// Pango's lines of one piece.
struct TextLayout::Shaped {
  LayoutPtr layout;
  std::vector<int> byteOfCharacter;  // byte offset of each character, and one past the end

  std::size_t characterOfByte(int byte) const {
    auto at = std::lower_bound(byteOfCharacter.begin(), byteOfCharacter.end(), byte);
    return std::size_t(at - byteOfCharacter.begin());
  }
  PangoLayoutLine* line(std::size_t index) const { return pango_layout_get_line_readonly(layout.get(), int(index)); }
};

// A stretch of one paragraph shaped as one Pango layout, and the lines of it kept.
struct TextLayout::Piece {
  std::size_t begin = 0;  // the characters shaped
  std::size_t end = 0;
  std::size_t paragraphBegin = 0;
  std::size_t firstLine = 0;  // into lines_
  std::size_t lineCount = 0;
  bool paragraphStart = false;     // its first line starts the paragraph
  bool paragraphEnd = false;       // its last line ends the paragraph
  std::unique_ptr<Shaped> shaped;  // while held
};

// What a paragraph takes from the format at its first character.
struct TextLayout::Style {
  TextFormat format;
  double leftMargin = 0;
  double rightMargin = 0;
  double indent = 0;
  double leading = 0;
  TextFormatAlign align = TextFormatAlign::LEFT;
  double available = 0;  // the width lines wrap at
};

TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

void TextLayout::update(std::u32string_view text, const TextFormat& base, const std::vector<TextFormatRange>& formats,
                        const Frame& frame) {
  auto copy = std::make_unique<std::u32string>(text);
  updateBorrowed(*copy, base, formats, frame);
  ownText_ = std::move(copy);
}

void TextLayout::updateBorrowed(std::u32string_view text, const TextFormat& base,
                                const std::vector<TextFormatRange>& formats, const Frame& frame) {
  ownText_.reset();
  text_ = text;
  base_ = base;
  segments_ = segmentsOf(formats, text.size());
  frame_ = frame;
  pieces_.clear();
  lines_.clear();
  held_.clear();
  heldCharacters_ = 0;
  next_ = 0;
  paragraphBegin_ = 0;
  paragraphEnd_ = std::min(text_.find(U'\n'), text_.size());
  nextTop_ = gutter + frame.offsetY;
  complete_ = false;
  widest_ = 0;
}

TextLayout::Style TextLayout::styleOf(std::size_t paragraphBegin) const {
  Style style;
  style.format = base_;
  auto segment = segmentFrom(segments_, paragraphBegin);
  if (segment != segments_.end() && segment->begin <= paragraphBegin) style.format.apply(segment->format);
  style.leftMargin = style.format.leftMargin.value_or(0);
  style.rightMargin = style.format.rightMargin.value_or(0);
  style.indent = style.format.indent.value_or(0);
  style.leading = style.format.leading.value_or(0);
  style.align = style.format.align.value_or(TextFormatAlign::LEFT);
  style.available = std::max(0.0, frame_.width - 2 * gutter - style.leftMargin - style.rightMargin);
  return style;
}

TextLayout::Shaped TextLayout::shape(const Piece& piece, const Style& style) const {
  Shaped shaped;
  std::string utf8;
  utf8.reserve(piece.end - piece.begin);
  shaped.byteOfCharacter.reserve(piece.end - piece.begin + 1);
  for (std::size_t i = piece.begin; i < piece.end; ++i) {
    shaped.byteOfCharacter.push_back(int(utf8.size()));
    // Pango ends its text at a NUL: such a character shows as the replacement mark.
    runtime::detail::appendUtf8(utf8, text_[i] == U'\0' ? U'\uFFFD' : text_[i]);
  }
  shaped.byteOfCharacter.push_back(int(utf8.size()));

  shaped.layout.reset(pango_layout_new(sharedContext()));
  PangoLayout* layout = shaped.layout.get();
  pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
  PangoAttrList* attributes = pango_attr_list_new();
  addAttributes(attributes, base_, 0, guint(utf8.size()));
  for (auto segment = segmentFrom(segments_, piece.begin); segment != segments_.end() && segment->begin < piece.end;
       ++segment) {
    std::size_t from = std::max(segment->begin, piece.begin) - piece.begin;
    std::size_t to = std::min(segment->end, piece.end) - piece.begin;
    addAttributes(attributes, segment->format, guint(shaped.byteOfCharacter[from]), guint(shaped.byteOfCharacter[to]));
  }
  // An empty paragraph still takes its height from its format.
  if (utf8.empty()) addAttributes(attributes, style.format, 0, G_MAXUINT);
  pango_layout_set_attributes(layout, attributes);
  pango_attr_list_unref(attributes);
  if (frame_.wordWrap) {
    pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
    pango_layout_set_justify(layout, style.align == TextFormatAlign::JUSTIFY);
    if (piece.paragraphStart) {
      pango_layout_set_width(layout, pangoUnits(style.available));
      pango_layout_set_indent(layout, pangoUnits(style.indent));
    } else {
      // A later piece starts on a later line of its paragraph: no indent, but the
      // narrower width a negative indent gives every line after the first.
      pango_layout_set_width(layout, pangoUnits(std::max(0.0, style.available + std::min(0.0, style.indent))));
    }
  }
  return shaped;
}

void TextLayout::hold(std::size_t piece, Shaped shaped) const {
  pieces_[piece].shaped = std::make_unique<Shaped>(std::move(shaped));
  held_.push_back(piece);
  heldCharacters_ += pieces_[piece].end - pieces_[piece].begin;
  while (held_.size() > 1 && (held_.size() > kHeldPieces || heldCharacters_ > kHeldCharacters)) {
    Piece& oldest = pieces_[held_.front()];
    heldCharacters_ -= oldest.end - oldest.begin;
    oldest.shaped.reset();
    held_.pop_front();
  }
}

const TextLayout::Shaped& TextLayout::shapedOf(std::size_t piece) const {
  if (!pieces_[piece].shaped) hold(piece, shape(pieces_[piece], styleOf(pieces_[piece].paragraphBegin)));
  return *pieces_[piece].shaped;
}

bool TextLayout::layOutNext() const {
  if (complete_) return false;
  const Style style = styleOf(paragraphBegin_);
  Piece piece;
  piece.begin = next_;
  piece.paragraphBegin = paragraphBegin_;
  piece.paragraphStart = next_ == paragraphBegin_;
  piece.firstLine = lines_.size();

  // Wrapped lines are shaped a piece at a time: all of the piece's lines but its last
  // are final, as a line's breaks do not depend on the text after it; the last
  // starts the next piece. A line that does not wrap is the whole paragraph.
  std::size_t length = frame_.wordWrap ? pieceCharacters : lineCharacters;
  Shaped shaped;
  std::size_t pangoLines = 0;
  while (true) {
    piece.end = paragraphEnd_ - next_ > length ? next_ + length : paragraphEnd_;
    shaped = shape(piece, style);
    pangoLines = std::size_t(pango_layout_get_line_count(shaped.layout.get()));
    bool cut = piece.end < paragraphEnd_;
    // One line of a whole piece: a longer piece may still break it, up to a line's most.
    if (!cut || pangoLines > 1 || !frame_.wordWrap || length >= lineCharacters) break;
    length = std::min(length * 2, lineCharacters);
  }
  bool cut = piece.end < paragraphEnd_;
  piece.lineCount = cut && frame_.wordWrap && pangoLines > 1 ? pangoLines - 1 : pangoLines;
  if (!cut) {
    next_ = paragraphEnd_;
  } else if (!frame_.wordWrap) {
    // The rest of an overlong line is not shaped.
    next_ = paragraphEnd_;
  } else if (pangoLines > 1) {
    next_ = piece.begin + shaped.characterOfByte(shaped.line(piece.lineCount)->start_index);
  } else {
    next_ = piece.end;  // one line of a line's most characters, broken where they end
  }
  piece.paragraphEnd = next_ == paragraphEnd_;

  for (std::size_t i = 0; i < piece.lineCount; ++i) {
    PangoLayoutLine* pangoLine = shaped.line(i);
    PangoRectangle logical;
    pango_layout_line_get_extents(pangoLine, nullptr, &logical);
    Line line;
    line.begin = piece.begin + shaped.characterOfByte(pangoLine->start_index);
    line.end = piece.begin + shaped.characterOfByte(pangoLine->start_index + pangoLine->length);
    // An overlong line that does not wrap holds the characters it did not shape.
    if (cut && !frame_.wordWrap && i + 1 == piece.lineCount) line.end = paragraphEnd_;
    line.width = pixels(logical.width);
    line.ascent = -pixels(logical.y);
    line.descent = pixels(logical.height + logical.y);
    // An exported font's own ascent and descent set the line's, as its size gives them.
    if (style.format.ascent && style.format.size) line.ascent = *style.format.ascent * *style.format.size;
    if (style.format.descent && style.format.size) line.descent = *style.format.descent * *style.format.size;
    line.leading = style.leading;
    double lineIndent = piece.paragraphStart && i == 0 ? style.indent : 0;
    double room = style.available - lineIndent - line.width;
    double shift = style.align == TextFormatAlign::CENTER ? room / 2 : style.align == TextFormatAlign::RIGHT ? room : 0;
    line.x = gutter + frame_.offsetX + style.leftMargin + lineIndent + std::max(0.0, shift);
    line.top = nextTop_;
    nextTop_ += line.height() + style.leading;
    widest_ = std::max(widest_, line.width);
    lines_.push_back(line);
  }
  pieces_.push_back(std::move(piece));
  hold(pieces_.size() - 1, std::move(shaped));

  if (next_ == paragraphEnd_) {
    if (paragraphEnd_ == text_.size()) {
      complete_ = true;
    } else {
      paragraphBegin_ = next_ = paragraphEnd_ + 1;
      paragraphEnd_ = std::min(text_.find(U'\n', next_), text_.size());
    }
  }
  return true;
}

const std::vector<TextLayout::Line>& TextLayout::lines() const {
  while (layOutNext()) {
  }
  return lines_;
}

bool TextLayout::hasLine(std::size_t index) const {
  while (lines_.size() <= index && layOutNext()) {
  }
  return index < lines_.size();
}

TextLayout::Line TextLayout::line(std::size_t index) const {
  hasLine(index);
  return lines_.at(index);
}

bool TextLayout::isBelowText(double y) const {
  for (std::size_t i = 0; hasLine(i); ++i)
    if (y < lines_[i].top + lines_[i].height()) return false;
  return true;
}

double TextLayout::textWidth() const {
  lines();
  return widest_;
}

double TextLayout::textHeight() const {
  const auto& all = lines();
  if (text_.empty()) return 0;
  return all.back().top + all.back().height() - all.front().top;
}

std::size_t TextLayout::pieceOfLine(std::size_t index) const {
  auto after = std::upper_bound(pieces_.begin(), pieces_.end(), index,
                                [](std::size_t at, const Piece& piece) { return at < piece.firstLine; });
  return std::size_t(after - pieces_.begin()) - 1;
}

std::size_t TextLayout::pieceOfCharacter(std::size_t index) const {
  auto after = std::upper_bound(pieces_.begin(), pieces_.end(), index,
                                [](std::size_t at, const Piece& piece) { return at < piece.begin; });
  return std::size_t(after - pieces_.begin()) - 1;
}

TextLayout::Caret TextLayout::caretAt(std::size_t index) const {
  index = std::min(index, text_.size());
  // The piece after `index` tells whether a boundary at a wrap starts its line.
  while ((next_ <= index || pieces_.empty()) && layOutNext()) {
  }
  const Piece& piece = pieces_[pieceOfCharacter(index)];
  for (std::size_t i = 0; i < piece.lineCount; ++i) {
    const Line& line = lines_[piece.firstLine + i];
    bool paragraphLast = piece.paragraphEnd && i + 1 == piece.lineCount;
    // A boundary at a wrap belongs to the line it starts.
    if (index > line.end || (index == line.end && !paragraphLast && index != line.begin)) continue;
    // Past what an overlong line shaped: its shaped end.
    if (index > piece.end) return {line.x + line.width, line.top, line.height()};
    const std::size_t pieceIndex = std::size_t(&piece - pieces_.data());
    const Shaped& shaped = shapedOf(pieceIndex);
    int x = 0;
    pango_layout_line_index_to_x(shaped.line(i), shaped.byteOfCharacter[index - piece.begin], false, &x);
    return {line.x + pixels(x), line.top, line.height()};
  }
  const Line& last = lines_.back();
  return {last.x + last.width, last.top, last.height()};
}

std::size_t TextLayout::indexAt(double x, double y) const {
  std::size_t lineIndex = 0;
  while (hasLine(lineIndex + 1) && y >= lines_[lineIndex].top + lines_[lineIndex].height()) ++lineIndex;
  const std::size_t pieceIndex = pieceOfLine(lineIndex);
  const Shaped& shaped = shapedOf(pieceIndex);
  const Piece& piece = pieces_[pieceIndex];
  const Line& line = lines_[lineIndex];
  int byte = 0;
  int trailing = 0;
  pango_layout_line_x_to_index(shaped.line(lineIndex - piece.firstLine), pangoUnits(x - line.x), &byte, &trailing);
  std::size_t index = piece.begin + shaped.characterOfByte(byte) + std::size_t(trailing);
  return std::clamp(index, line.begin, line.end);
}

void TextLayout::draw(cairo_t* cr, std::size_t firstLine) const {
  if (!hasLine(firstLine)) return;
  const double shift = lines_.front().top - lines_[firstLine].top;
  for (std::size_t i = firstLine; hasLine(i); ++i) {
    const Line line = lines_[i];
    if (line.top + shift >= frame_.height) break;
    const std::size_t pieceIndex = pieceOfLine(i);
    const Shaped& shaped = shapedOf(pieceIndex);
    cairo_move_to(cr, line.x, line.baseline() + shift);
    pango_cairo_show_layout_line(cr, shaped.line(i - pieces_[pieceIndex].firstLine));
  }
}

}  // namespace openfl::text
