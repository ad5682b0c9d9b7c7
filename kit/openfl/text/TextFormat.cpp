/*
 * Builds the kit's default format and gives TextFormat two merges, value by value: apply lays over
 * it what another format sets, and keepShared narrows it to what both formats agree on.
 */
#include "openfl/text/TextFormat.h"

namespace openfl::text {

TextFormat::TextFormat(std::optional<std::string> font, std::optional<double> size, std::optional<std::uint32_t> color,
                       std::optional<bool> bold, std::optional<bool> italic, std::optional<bool> underline,
                       std::optional<TextFormatAlign> align)
    : font(std::move(font)), size(size), color(color), bold(bold), italic(italic), underline(underline), align(align) {}

TextFormat TextFormat::defaults() {
  // ascent and descent stay unset, so a line's measures come from the font unless some format sets
  // them.
  TextFormat format("Times New Roman", 12, 0x000000, false, false, false, TextFormatAlign::LEFT);
  format.leftMargin = 0;
  format.rightMargin = 0;
  format.indent = 0;
  format.leading = 0;
  return format;
}

namespace {
template <typename T>
void take(std::optional<T>& target, const std::optional<T>& source) {
  // An unset source leaves the target as it was, so applying an empty format changes nothing.
  if (source) target = source;
}
template <typename T>
void share(std::optional<T>& target, const std::optional<T>& other) {
  // Unequal values, set against unset included, become unset. Example: sizes 12 and 14 give unset,
  // while bold true and true stays true.
  if (target != other) target.reset();
}
}  // namespace

void TextFormat::apply(const TextFormat& other) {
  take(font, other.font);
  take(size, other.size);
  take(color, other.color);
  take(bold, other.bold);
  take(italic, other.italic);
  take(underline, other.underline);
  take(align, other.align);
  take(leftMargin, other.leftMargin);
  take(rightMargin, other.rightMargin);
  take(indent, other.indent);
  take(leading, other.leading);
  take(ascent, other.ascent);
  take(descent, other.descent);
}

// TextFormatRuns::shared folds this over the runs of a range, so only values common to all of them
// survive.
void TextFormat::keepShared(const TextFormat& other) {
  share(font, other.font);
  share(size, other.size);
  share(color, other.color);
  share(bold, other.bold);
  share(italic, other.italic);
  share(underline, other.underline);
  share(align, other.align);
  share(leftMargin, other.leftMargin);
  share(rightMargin, other.rightMargin);
  share(indent, other.indent);
  share(leading, other.leading);
  share(ascent, other.ascent);
  share(descent, other.descent);
}

}  // namespace openfl::text
