#include "openfl/text/TextLayout.h"

#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

#include "openfl/text/TextEncoding.h"

namespace openfl::text {

namespace {

struct GObjectUnref {
  void operator()(void* object) const { g_object_unref(object); }
};
using LayoutPtr = std::unique_ptr<PangoLayout, GObjectUnref>;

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

}  // namespace

struct TextLayout::Paragraph {
  LayoutPtr layout;
  std::size_t begin = 0;             // first character in the whole text
  std::vector<int> byteOfCharacter;  // byte offset of each character, and one past the end
  std::size_t firstLine = 0;         // index into lines_

  std::size_t characterOfByte(int byte) const {
    auto at = std::lower_bound(byteOfCharacter.begin(), byteOfCharacter.end(), byte);
    return std::size_t(at - byteOfCharacter.begin());
  }
};

TextLayout::TextLayout() = default;
TextLayout::~TextLayout() = default;
TextLayout::TextLayout(TextLayout&&) noexcept = default;
TextLayout& TextLayout::operator=(TextLayout&&) noexcept = default;

void TextLayout::update(std::u32string_view text, const TextFormat& base, const std::vector<TextFormatRange>& formats,
                        const Frame& frame) {
  paragraphs_.clear();
  lines_.clear();
  textWidth_ = 0;
  textHeight_ = 0;
  length_ = text.size();

  double top = gutter + frame.offsetY;
  std::size_t begin = 0;
  while (true) {
    std::size_t end = text.find(U'\n', begin);
    if (end == std::u32string_view::npos) end = text.size();

    // The paragraph's own format: the base, then every range over its first character.
    TextFormat paragraphFormat = base;
    for (const auto& range : formats)
      if (range.begin <= begin && begin < std::max(range.end, range.begin + 1)) paragraphFormat.apply(range.format);
    double leftMargin = paragraphFormat.leftMargin.value_or(0);
    double rightMargin = paragraphFormat.rightMargin.value_or(0);
    double indent = paragraphFormat.indent.value_or(0);
    double leading = paragraphFormat.leading.value_or(0);
    TextFormatAlign align = paragraphFormat.align.value_or(TextFormatAlign::LEFT);
    double available = std::max(0.0, frame.width - 2 * gutter - leftMargin - rightMargin);

    Paragraph paragraph;
    paragraph.begin = begin;
    paragraph.firstLine = lines_.size();
    std::string utf8;
    for (std::size_t i = begin; i < end; ++i) {
      paragraph.byteOfCharacter.push_back(int(utf8.size()));
      // Pango ends its text at a NUL: such a character shows as the replacement mark.
      utf8 += text[i] == U'\0' ? encodeUtf8(U"\uFFFD") : encodeUtf8(text.substr(i, 1));
    }
    paragraph.byteOfCharacter.push_back(int(utf8.size()));

    paragraph.layout.reset(pango_layout_new(sharedContext()));
    PangoLayout* layout = paragraph.layout.get();
    pango_layout_set_text(layout, utf8.c_str(), int(utf8.size()));
    PangoAttrList* attributes = pango_attr_list_new();
    addAttributes(attributes, base, 0, guint(utf8.size()));
    for (const auto& range : formats) {
      std::size_t from = std::clamp(range.begin, begin, end) - begin;
      std::size_t to = std::clamp(range.end, begin, end) - begin;
      if (from < to)
        addAttributes(attributes, range.format, guint(paragraph.byteOfCharacter[from]),
                      guint(paragraph.byteOfCharacter[to]));
    }
    // An empty paragraph still takes its height from its format.
    if (utf8.empty()) addAttributes(attributes, paragraphFormat, 0, G_MAXUINT);
    pango_layout_set_attributes(layout, attributes);
    pango_attr_list_unref(attributes);
    if (frame.wordWrap) {
      pango_layout_set_width(layout, pangoUnits(available));
      pango_layout_set_wrap(layout, PANGO_WRAP_WORD_CHAR);
      pango_layout_set_indent(layout, pangoUnits(indent));
      pango_layout_set_justify(layout, align == TextFormatAlign::JUSTIFY);
    }

    int count = pango_layout_get_line_count(layout);
    for (int i = 0; i < count; ++i) {
      PangoLayoutLine* pangoLine = pango_layout_get_line_readonly(layout, i);
      PangoRectangle logical;
      pango_layout_line_get_extents(pangoLine, nullptr, &logical);
      Line line;
      line.begin = begin + paragraph.characterOfByte(pangoLine->start_index);
      line.end = begin + paragraph.characterOfByte(pangoLine->start_index + pangoLine->length);
      line.width = pixels(logical.width);
      line.ascent = -pixels(logical.y);
      line.descent = pixels(logical.height + logical.y);
      // An exported font's own ascent and descent set the line's, as its size gives them.
      if (paragraphFormat.ascent && paragraphFormat.size) line.ascent = *paragraphFormat.ascent * *paragraphFormat.size;
      if (paragraphFormat.descent && paragraphFormat.size)
        line.descent = *paragraphFormat.descent * *paragraphFormat.size;
      line.leading = leading;
      double lineIndent = i == 0 ? indent : 0;
      double room = available - lineIndent - line.width;
      double shift = align == TextFormatAlign::CENTER ? room / 2 : align == TextFormatAlign::RIGHT ? room : 0;
      line.x = gutter + frame.offsetX + leftMargin + lineIndent + std::max(0.0, shift);
      line.top = top;
      top += line.height() + leading;
      lines_.push_back(line);
    }
    paragraphs_.push_back(std::move(paragraph));
    if (end == text.size()) break;
    begin = end + 1;
  }

  if (!text.empty()) {
    for (const auto& line : lines_) textWidth_ = std::max(textWidth_, line.width);
    const Line& last = lines_.back();
    textHeight_ = last.top + last.height() - lines_.front().top;
  }
}

TextLayout::Caret TextLayout::caretAt(std::size_t index) const {
  if (lines_.empty()) return {};
  index = std::min(index, length_);
  for (const auto& paragraph : paragraphs_) {
    std::size_t end = paragraph.begin + paragraph.byteOfCharacter.size() - 1;
    if (index > end) continue;
    int lineCount = pango_layout_get_line_count(paragraph.layout.get());
    for (int i = 0; i < lineCount; ++i) {
      const Line& line = lines_[paragraph.firstLine + std::size_t(i)];
      // A boundary at a wrap belongs to the line it starts.
      if (index > line.end || (index == line.end && i + 1 < lineCount && index != line.begin)) continue;
      PangoLayoutLine* pangoLine = pango_layout_get_line_readonly(paragraph.layout.get(), i);
      int x = 0;
      pango_layout_line_index_to_x(pangoLine, paragraph.byteOfCharacter[index - paragraph.begin], false, &x);
      return {line.x + pixels(x), line.top, line.height()};
    }
  }
  const Line& last = lines_.back();
  return {last.x + last.width, last.top, last.height()};
}

std::size_t TextLayout::indexAt(double x, double y) const {
  if (lines_.empty()) return 0;
  std::size_t lineIndex = 0;
  while (lineIndex + 1 < lines_.size() && y >= lines_[lineIndex].top + lines_[lineIndex].height()) ++lineIndex;
  auto paragraph = std::find_if(paragraphs_.rbegin(), paragraphs_.rend(),
                                [&](const Paragraph& p) { return p.firstLine <= lineIndex; });
  const Line& line = lines_[lineIndex];
  PangoLayoutLine* pangoLine =
      pango_layout_get_line_readonly(paragraph->layout.get(), int(lineIndex - paragraph->firstLine));
  int byte = 0;
  int trailing = 0;
  pango_layout_line_x_to_index(pangoLine, pangoUnits(x - line.x), &byte, &trailing);
  std::size_t index = paragraph->begin + paragraph->characterOfByte(byte) + std::size_t(trailing);
  return std::clamp(index, line.begin, line.end);
}

void TextLayout::draw(cairo_t* cr) const {
  for (const auto& paragraph : paragraphs_) {
    int count = pango_layout_get_line_count(paragraph.layout.get());
    for (int i = 0; i < count; ++i) {
      const Line& line = lines_[paragraph.firstLine + std::size_t(i)];
      cairo_move_to(cr, line.x, line.baseline());
      pango_cairo_show_layout_line(cr, pango_layout_get_line_readonly(paragraph.layout.get(), i));
    }
  }
}

}  // namespace openfl::text
