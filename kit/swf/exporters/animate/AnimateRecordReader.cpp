/*
 * Turns the records of an Animate library description, already read as runtime::Dynamic values,
 * into symbol structs. `symbol` dispatches on a record's "type" to one builder per kind. Sprites
 * read frames, and frames read placed objects. Shapes and font glyphs decode flat command lists,
 * and the static helpers read matrices, color transforms, filters and scalars. Most readers fall
 * back to a default or to none on absent or wrongly typed values, but non-finite numbers and
 * lengths past kMaxTwips raise runtime::Error with a text naming the symbol. Lengths arrive in
 * twips and leave in pixels (divided by 20).
 */
#include "swf/exporters/animate/AnimateRecordReader.h"

#include <array>
#include <cmath>
#include <limits>
#include <string_view>

#include "openfl/display/BlendMode.h"
#include "runtime/DynamicRead.h"
#include "runtime/Error.h"
#include "swf/exporters/animate/AnimateBitmapSymbol.h"
#include "swf/exporters/animate/AnimateButtonSymbol.h"
#include "swf/exporters/animate/AnimateDynamicTextSymbol.h"
#include "swf/exporters/animate/AnimateFontSymbol.h"
#include "swf/exporters/animate/AnimateShapeSymbol.h"
#include "swf/exporters/animate/AnimateSpriteSymbol.h"
#include "swf/exporters/animate/AnimateStaticTextSymbol.h"

namespace swf::exporters::animate {
namespace {

using runtime::Dynamic;
using Command = AnimateShapeCommand;

// Shared null that `member` hands out for absent names, so callers can keep a reference without a
// temporary.
const Dynamic kNull;

// Lets the readers treat an absent member exactly like an explicit null.
const Dynamic& member(const Dynamic& record, std::string_view name) {
  const Dynamic* value = record.find(name);
  return value ? *value : kNull;
}

// A number that equals a whole number in [low, high], as an int; none otherwise.
std::optional<int> wholeIn(const Dynamic& value, int low, int high) {
  if (!value.isNumber()) return std::nullopt;
  double number = value.asNumber();
  // Examples: 3.0 gives 3; 3.5 is not whole and 9 is above a high of 8, so both give none; a
  // string is not a number and gives none.
  if (number != std::trunc(number) || number < low || number > high) return std::nullopt;
  return int(number);
}

// Twips to pixels; lengths beyond the 32-bit twips range raise.
double lengthInPixels(const Dynamic& value, const std::string& what) {
  double number = AnimateRecordReader::number(value, what);
  // The limit is checked before dividing, so it applies to the twips value; for example, 200 twips
  // passes and comes out as 10 pixels.
  if (std::fabs(number) > AnimateRecordReader::kMaxTwips) {
    throw runtime::Error(what + " is out of range: " + runtime::formatFloat(number) + " twips");
  }
  return number / 20;
}

// Whole twips (a fraction truncated) to pixels.
double twips(const Dynamic& value, const std::string& what) {
  // Truncation goes toward zero before converting: 30.9 becomes 30 twips, or 1.5 pixels, and -30.9
  // becomes -1.5 pixels.
  return lengthInPixels(Dynamic(std::trunc(AnimateRecordReader::number(value, what))), what);
}

// One int per element, each read as `integer` reads it, so a bool element becomes 1 or 0.
std::vector<int> integers(const Dynamic& list) {
  std::vector<int> out;
  out.reserve(list.size());
  for (const auto& element : list.elements()) out.push_back(AnimateRecordReader::integer(element));
  return out;
}

std::vector<double> numbers(const Dynamic& list, const std::string& what) {
  std::vector<double> out;
  out.reserve(list.size());
  for (const auto& element : list.elements()) out.push_back(AnimateRecordReader::number(element, what));
  return out;
}

// Keeps absence apart from zero: both a null and an absent member (kNull via `member`) give none,
// while 0 stays 0.
std::optional<double> optionalNumber(const Dynamic& value, const std::string& what) {
  if (value.isNull()) return std::nullopt;
  return AnimateRecordReader::number(value, what);
}

std::optional<int> optionalInteger(const Dynamic& value) {
  if (value.isNull()) return std::nullopt;
  return AnimateRecordReader::integer(value);
}

// For example ("Shape", 7) gives "Shape symbol 7", the prefix of every error raised for that
// symbol.
std::string symbolName(const char* kind, int id) { return std::string(kind) + " symbol " + std::to_string(id); }

// `where` names the sprite that owns the frame, so errors from the matrix, color transform or
// filters point at it.
AnimateFrameObject frameObject(const Dynamic& record, const std::string& where) {
  AnimateFrameObject object;
  using R = AnimateRecordReader;
  object.type = R::integer(member(record, "type"));
  object.id = R::integer(member(record, "id"));
  object.symbol = R::integer(member(record, "symbol"));
  object.depth = R::integer(member(record, "depth"));
  object.clipDepth = R::integer(member(record, "clipDepth"));
  object.name = R::text(record.find("name"));
  object.matrix = R::matrix(record.find("matrix"), where);
  object.colorTransform = R::colorTransform(record.find("colorTransform"), where);
  object.filters = R::filters(record.find("filters"), where);
  object.visible = R::flag(record.find("visible"));
  object.cacheAsBitmap = R::flag(record.find("cacheAsBitmap"));
  // The blend mode is set only when the record carries one as text; otherwise the field keeps its
  // default.
  if (auto mode = R::text(record.find("blendMode"))) object.blendMode = openfl::display::blendModeFromName(*mode);
  return object;
}

AnimateFrame frame(const Dynamic& record, const std::string& where) {
  AnimateFrame frame;
  // A present "label" member wins: "labels" is then ignored, even when "label" yields no text.
  if (const Dynamic* label = record.find("label")) {
    if (auto text = AnimateRecordReader::text(label)) frame.labels.push_back(std::move(*text));
  } else if (const Dynamic* labels = record.find("labels")) {
    for (const auto& element : labels->elements()) {
      if (auto text = AnimateRecordReader::text(&element)) frame.labels.push_back(std::move(*text));
    }
  }
  frame.scriptSource = AnimateRecordReader::text(record.find("scriptSource"));
  const Dynamic& objects = member(record, "objects");
  frame.objects.reserve(objects.size());
  for (const auto& element : objects.elements()) {
    // A null element holds no record to act on.
    if (element.isObject()) frame.objects.push_back(frameObject(element, where));
  }
  return frame;
}

// Unlike the other flags read here, smoothing defaults to true when "smooth" is absent or not a
// bool.
std::shared_ptr<AnimateBitmapSymbol> bitmap(const Dynamic& record) {
  auto symbol = std::make_shared<AnimateBitmapSymbol>();
  symbol->id = AnimateRecordReader::integer(member(record, "id"));
  symbol->className = AnimateRecordReader::text(record.find("className"));
  symbol->path = AnimateRecordReader::text(record.find("path"));
  symbol->alpha = AnimateRecordReader::text(record.find("alpha"));
  symbol->smooth = AnimateRecordReader::flag(record.find("smooth")).value_or(true);
  return symbol;
}

std::shared_ptr<AnimateButtonSymbol> button(const Dynamic& record) {
  auto symbol = std::make_shared<AnimateButtonSymbol>();
  symbol->id = AnimateRecordReader::integer(member(record, "id"));
  symbol->className = AnimateRecordReader::text(record.find("className"));
  // An absent state reads as kNull, and `sprite` returns null for it, so missing states stay null
  // rather than raising.
  symbol->upState = AnimateRecordReader::sprite(member(record, "upState"));
  symbol->overState = AnimateRecordReader::sprite(member(record, "overState"));
  symbol->downState = AnimateRecordReader::sprite(member(record, "downState"));
  symbol->hitState = AnimateRecordReader::sprite(member(record, "hitState"));
  return symbol;
}

std::shared_ptr<AnimateShapeSymbol> shape(const Dynamic& record) {
  auto symbol = std::make_shared<AnimateShapeSymbol>();
  symbol->id = AnimateRecordReader::integer(member(record, "id"));
  // Errors in the command list are reported as "Shape symbol N command".
  symbol->commands = AnimateRecordReader::commands(member(record, "commands"), symbolName("Shape", symbol->id));
  return symbol;
}

std::shared_ptr<AnimateDynamicTextSymbol> dynamicText(const Dynamic& record) {
  using R = AnimateRecordReader;
  auto symbol = std::make_shared<AnimateDynamicTextSymbol>();
  symbol->id = R::integer(member(record, "id"));
  const std::string where = symbolName("Dynamic text", symbol->id);
  const Dynamic& rect = member(record, "rect");
  // The rect is required. Its four entries are each range-checked and converted from twips to
  // pixels, in order.
  if (!rect.isArray()) throw runtime::Error(where + " has no \"rect\"");
  const std::string rectWhat = where + " rect";
  symbol->rect = {lengthInPixels(rect[0], rectWhat), lengthInPixels(rect[1], rectWhat),
                  lengthInPixels(rect[2], rectWhat), lengthInPixels(rect[3], rectWhat)};
  symbol->text = R::text(record.find("text"));
  symbol->html = R::flag(record.find("html")).value_or(false);
  symbol->fontName = R::text(record.find("fontName"));
  symbol->fontID = R::integer(member(record, "fontID"));
  symbol->fontHeight = optionalNumber(member(record, "fontHeight"), where + " fontHeight");
  // The font height is range-checked in twips but stored as given, not divided by 20.
  if (symbol->fontHeight && std::fabs(*symbol->fontHeight) > R::kMaxTwips) {
    throw runtime::Error(where + " fontHeight is out of range");
  }
  if (const Dynamic* color = record.find("color"); color && !color->isNull()) {
    // Only the low 24 bits are kept, so the alpha byte is dropped: 0xFF336699 becomes 0x336699.
    symbol->color = R::color(*color) & 0xFFFFFF;
  }
  symbol->align = R::text(record.find("align"));
  // Margins, indent and leading become whole pixels after conversion: 50 twips is 2.5 pixels,
  // stored as 2.
  auto pixels = [&](const char* name) { return std::trunc(lengthInPixels(member(record, name), where + " " + name)); };
  symbol->leftMargin = pixels("leftMargin");
  symbol->rightMargin = pixels("rightMargin");
  symbol->indent = pixels("indent");
  symbol->leading = pixels("leading");
  symbol->multiline = R::flag(record.find("multiline")).value_or(false);
  symbol->wordWrap = R::flag(record.find("wordWrap")).value_or(false);
  symbol->password = R::flag(record.find("password")).value_or(false);
  symbol->selectable = R::flag(record.find("selectable")).value_or(false);
  symbol->border = R::flag(record.find("border")).value_or(false);
  symbol->input = R::flag(record.find("input")).value_or(false);
  return symbol;
}

std::shared_ptr<AnimateFontSymbol> font(const Dynamic& record) {
  using R = AnimateRecordReader;
  auto symbol = std::make_shared<AnimateFontSymbol>();
  symbol->id = R::integer(member(record, "id"));
  const std::string where = symbolName("Font", symbol->id);
  symbol->name = R::text(record.find("name"));
  symbol->bold = R::flag(record.find("bold")).value_or(false);
  symbol->italic = R::flag(record.find("italic")).value_or(false);
  symbol->ascent = R::integer(member(record, "ascent"));
  symbol->descent = R::integer(member(record, "descent"));
  symbol->leading = R::integer(member(record, "leading"));
  symbol->codes = integers(member(record, "codes"));
  symbol->advances = integers(member(record, "advances"));
  // With no "glyphs" member, the optional list stays unset rather than empty.
  if (const Dynamic* glyphs = record.find("glyphs")) {
    auto& list = symbol->glyphs.emplace();
    list.reserve(glyphs->size());
    for (const auto& glyph : glyphs->elements()) {
      if (glyph.isNull()) {
        // A null glyph still takes a slot, as an empty command list, so the glyphs after it keep
        // their indices.
        list.emplace_back();
      } else {
        list.emplace_back(R::commands(glyph, where + " glyph"));
      }
    }
  }
  return symbol;
}

std::shared_ptr<AnimateStaticTextSymbol> staticText(const Dynamic& record) {
  using R = AnimateRecordReader;
  auto symbol = std::make_shared<AnimateStaticTextSymbol>();
  symbol->id = R::integer(member(record, "id"));
  const std::string where = symbolName("Static text", symbol->id);
  symbol->matrix = R::matrix(record.find("matrix"), where);
  const Dynamic& records = member(record, "records");
  // A static text with no records may omit the matrix. Records without a matrix are rejected.
  if (records.size() > 0 && !symbol->matrix) throw runtime::Error(where + " has records but no \"matrix\"");
  symbol->records.reserve(records.size());
  for (const auto& element : records.elements()) {
    AnimateStaticTextSymbol::TextRecord text;
    text.fontID = optionalInteger(member(element, "fontID"));
    if (const Dynamic& offset = member(element, "offset"); offset.isArray()) {
      // Offsets are truncated to whole twips and stay in twips, unlike the lengths that
      // `lengthInPixels` converts.
      text.offsetX = std::trunc(R::number(offset[0], where + " offset"));
      text.offsetY = std::trunc(R::number(offset[1], where + " offset"));
      if (std::fabs(*text.offsetX) > R::kMaxTwips || std::fabs(*text.offsetY) > R::kMaxTwips) {
        throw runtime::Error(where + " offset is out of range");
      }
    }
    // The full 32-bit color is kept here, whereas a dynamic text masks its color to 24 bits.
    if (const Dynamic& color = member(element, "color"); !color.isNull()) text.color = R::color(color);
    // An absent font height reads as 0; only non-finite or out-of-range values raise.
    text.fontHeight = R::number(member(element, "fontHeight"), where + " fontHeight");
    if (std::fabs(text.fontHeight) > R::kMaxTwips) throw runtime::Error(where + " fontHeight is out of range");
    if (const Dynamic& glyphs = member(element, "glyphs"); glyphs.isArray()) text.glyphs = integers(glyphs);
    if (const Dynamic& advances = member(element, "advances"); advances.isArray()) {
      text.advances = numbers(advances, where + " advances");
    }
    symbol->records.push_back(std::move(text));
  }
  return symbol;
}

}  // namespace

int AnimateRecordReader::integer(const Dynamic& value) {
  // Bools map to 1 and 0 first. Anything else is left to clampedWholeOr, with 0 as its fallback.
  if (value.isBool()) return value.asBool() ? 1 : 0;
  return runtime::clampedWholeOr(value, 0);
}

std::uint32_t AnimateRecordReader::color(const Dynamic& value) {
  // Ints are reinterpreted as unsigned, so -1 becomes 0xFFFFFFFF.
  if (value.isInt()) return std::uint32_t(value.asInt());
  if (value.isFloat()) {
    double number = std::trunc(value.asFloat());
    if (!std::isfinite(number)) return 0;
    // Floats are truncated and wrapped modulo 2^32, so 4294967297.0 gives 1 and -1.0 gives
    // 0xFFFFFFFF. Infinities and NaN give 0.
    return std::uint32_t(std::int64_t(std::fmod(number, 4294967296.0)));
  }
  // A true bool gives 1. False, strings, null and anything else give 0.
  return value.isBool() && value.asBool() ? 1 : 0;
}

double AnimateRecordReader::number(const Dynamic& value, const std::string& what) {
  const auto number = runtime::numberOrNone(value);
  // Absent or non-numeric values read as 0. Only a number that is present but not finite raises.
  if (!number) return 0;
  if (!std::isfinite(*number)) throw runtime::Error(what + " is not a finite number");
  return *number;
}

std::optional<std::string> AnimateRecordReader::text(const Dynamic* value) {
  return value ? runtime::printedOrNone(*value) : std::nullopt;
}

std::optional<bool> AnimateRecordReader::flag(const Dynamic* value) {
  // Only real bools count: 1 or "true" give none.
  if (!value || !value->isBool()) return std::nullopt;
  return value->asBool();
}

// Reads a six-element array. The first four factors are limited by kMaxScale and kept unscaled,
// while tx and ty are whole twips turned into pixels. For example, [1,0,0,1,200,-41] gives tx 10
// and ty -2.05.
std::optional<openfl::geom::Matrix> AnimateRecordReader::matrix(const Dynamic* value, const std::string& where) {
  if (!value || !value->isArray()) return std::nullopt;
  const Dynamic& m = *value;
  const std::string what = where + " matrix";
  double scale[4];
  for (int i = 0; i < 4; ++i) {
    scale[i] = number(m[i], what);
    if (std::fabs(scale[i]) > kMaxScale) {
      throw runtime::Error(what + " is out of range: " + runtime::formatFloat(scale[i]));
    }
  }
  return openfl::geom::Matrix(scale[0], scale[1], scale[2], scale[3], twips(m[4], what), twips(m[5], what));
}

std::optional<openfl::geom::ColorTransform> AnimateRecordReader::colorTransform(const Dynamic* value,
                                                                                const std::string& where) {
  if (!value || !value->isArray()) return std::nullopt;
  const std::string what = where + " colorTransform";
  double v[8];
  for (int i = 0; i < 8; ++i) {
    v[i] = number((*value)[i], what);
    if (std::fabs(v[i]) > kMaxTwips) throw runtime::Error(what + " is out of range: " + runtime::formatFloat(v[i]));
    // All eight values, multipliers and offsets alike, are divided by 20 after the range check, so
    // a stored 20 becomes 1.0.
    v[i] /= 20;
  }
  return openfl::geom::ColorTransform(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
}

// The list is flat: each opcode from 0 to 8 is followed by a fixed number of operands (4, 2, 8, 0,
// 4, 0, 8, 2, 2 in code order). An entry that is not such a code is skipped on its own, and
// reading resumes at the next entry that is one.
AnimateCommandList AnimateRecordReader::commands(const Dynamic& list, const std::string& where) {
  AnimateCommandList out;
  const std::size_t size = list.size();
  const std::string what = where + " command";
  std::size_t p = 0;
  while (p < size) {
    auto code = wholeIn(list[p], 0, 8);
    if (!code) {
      ++p;
      continue;
    }
    // Operands are addressed relative to the opcode's position p, so at(1) is the first operand.
    auto at = [&](std::size_t k) -> const Dynamic& { return list[p + k]; };
    switch (*code) {
      case 0: {
        Command::BeginBitmapFill fill;
        fill.bitmap = integer(at(1));
        // A fill matrix that is not an array leaves the fill without a matrix.
        fill.matrix = matrix(&at(2), what);
        fill.repeat = integer(at(3)) != 0;
        fill.smooth = integer(at(4)) != 0;
        out.push_back({fill});
        p += 5;
        break;
      }
      case 1:
        out.push_back({Command::BeginFill{color(at(1)), number(at(2), what)}});
        p += 3;
        break;
      case 2: {
        Command::BeginGradientFill fill;
        fill.type = integer(at(1));
        for (const auto& c : at(2).elements()) fill.colors.push_back(color(c));
        if (at(3).isArray()) fill.alphas = numbers(at(3), what);
        if (at(4).isArray()) fill.ratios = integers(at(4));
        fill.matrix = matrix(&at(5), what);
        fill.spreadMethod = integer(at(6));
        // The interpolation method defaults to 1 when null, where other integers fall back through
        // `integer`.
        fill.interpolationMethod = at(7).isNull() ? 1 : integer(at(7));
        fill.focalPointRatio = number(at(8), what);
        out.push_back({std::move(fill)});
        p += 9;
        break;
      }
      case 3:
        // Code 3 takes no operands and pushes a line style with every field unset.
        out.push_back({Command::LineStyle{}});
        p += 1;
        break;
      case 4:
        out.push_back(
            {Command::CurveTo{twips(at(1), what), twips(at(2), what), twips(at(3), what), twips(at(4), what)}});
        p += 5;
        break;
      case 5:
        out.push_back({Command::EndFill{}});
        p += 1;
        break;
      case 6: {
        Command::LineStyle style;
        // Each line-style operand may be null, which leaves that field unset instead of zero.
        style.thickness = optionalNumber(at(1), what);
        if (!at(2).isNull()) style.color = color(at(2));
        style.alpha = optionalNumber(at(3), what);
        style.pixelHinting = flag(&at(4));
        style.scaleMode = optionalInteger(at(5));
        style.caps = optionalInteger(at(6));
        style.joints = optionalInteger(at(7));
        style.miterLimit = optionalNumber(at(8), what);
        out.push_back({style});
        p += 9;
        break;
      }
      case 7:
        out.push_back({Command::LineTo{twips(at(1), what), twips(at(2), what)}});
        p += 3;
        break;
      case 8:
        out.push_back({Command::MoveTo{twips(at(1), what), twips(at(2), what)}});
        p += 3;
        break;
    }
  }
  return out;
}

std::optional<std::vector<AnimateFilter>> AnimateRecordReader::filters(const Dynamic* list, const std::string& where) {
  // An absent or null list gives none, while an empty list gives an empty vector.
  if (!list || list->isNull()) return std::nullopt;
  const std::string what = where + " filter";
  std::vector<AnimateFilter> out;
  for (const auto& entry : list->elements()) {
    // Element 0 of each entry picks the filter kind, and the remaining fields sit at fixed
    // positions that depend on that kind.
    auto kind = wholeIn(entry[0], 0, 3);
    if (!kind) continue;  // null, empty and unknown entries are skipped
    AnimateFilter filter;
    filter.type = core::FilterType(*kind);
    auto num = [&](std::size_t k) { return number(entry[k], what); };
    auto on = [&](std::size_t k) { return flag(&entry[k]).value_or(false); };
    switch (filter.type) {
      case core::FilterType::BlurFilter:
        filter.blurX = num(1);
        filter.blurY = num(2);
        filter.quality = integer(entry[3]);
        break;
      case core::FilterType::ColorMatrixFilter:
        // A color matrix that is not an array leaves the filter's matrix unset. Otherwise each
        // slot of the fixed-size matrix is read by index.
        if (entry[1].isArray()) {
          auto& matrix = filter.matrix.emplace();
          for (std::size_t i = 0; i < matrix.size(); ++i) matrix[i] = number(entry[1][i], what);
        }
        break;
      case core::FilterType::DropShadowFilter:
        filter.distance = num(1);
        filter.angle = num(2);
        // Shadow and glow colors keep only their low 24 bits.
        filter.color = color(entry[3]) & 0xFFFFFF;
        filter.alpha = num(4);
        filter.blurX = num(5);
        filter.blurY = num(6);
        filter.strength = num(7);
        filter.quality = integer(entry[8]);
        filter.inner = on(9);
        filter.knockout = on(10);
        filter.hideObject = on(11);
        break;
      case core::FilterType::GlowFilter:
        filter.color = color(entry[1]) & 0xFFFFFF;
        filter.alpha = num(2);
        filter.blurX = num(3);
        filter.blurY = num(4);
        filter.strength = num(5);
        filter.quality = integer(entry[6]);
        filter.inner = on(7);
        filter.knockout = on(8);
        break;
    }
    out.push_back(filter);
  }
  return out;
}

std::shared_ptr<AnimateSpriteSymbol> AnimateRecordReader::sprite(const Dynamic& record) {
  // A null record yields no sprite; this is how button states may be missing.
  if (record.isNull()) return nullptr;
  auto symbol = std::make_shared<AnimateSpriteSymbol>();
  symbol->id = integer(member(record, "id"));
  const std::string where = symbolName("Sprite", symbol->id);
  symbol->className = text(record.find("className"));
  symbol->baseClassName = text(record.find("baseClassName"));
  if (const Dynamic& grid = member(record, "scale9Grid"); !grid.isNull()) {
    const std::string what = where + " scale9Grid";
    symbol->scale9Grid = openfl::geom::Rectangle(lengthInPixels(grid[0], what), lengthInPixels(grid[1], what),
                                                 lengthInPixels(grid[2], what), lengthInPixels(grid[3], what));
  }
  const Dynamic& frames = member(record, "frames");
  // Every sprite needs a "frames" array, and a longer one than kMaxFrames is rejected before
  // anything is reserved.
  if (!frames.isArray()) throw runtime::Error(where + " has no \"frames\" array");
  if (frames.size() > kMaxFrames) {
    throw runtime::Error(where + " has " + std::to_string(frames.size()) + " frames; a timeline holds at most " +
                         std::to_string(kMaxFrames));
  }
  symbol->frames.reserve(frames.size());
  for (const auto& element : frames.elements()) {
    symbol->frames.push_back(frame(element, where));
    for (const auto& label : symbol->frames.back().labels) {
      // Labels are numbered from 1, because the size is taken after the push: a label on the first
      // frame maps to 1.
      symbol->labels.push_back({label, int(symbol->frames.size())});
    }
  }
  return symbol;
}

std::shared_ptr<AnimateSymbol> AnimateRecordReader::symbol(const Dynamic& record) {
  if (record.isNull()) return nullptr;
  // Type codes 0 to 6 select a builder. An unknown code yields null rather than raising.
  switch (integer(member(record, "type"))) {
    case 0:
      return bitmap(record);
    case 1:
      return button(record);
    case 2:
      return dynamicText(record);
    case 3:
      return font(record);
    case 4:
      return shape(record);
    case 5:
      return sprite(record);
    case 6:
      return staticText(record);
    default:
      return nullptr;
  }
}

}  // namespace swf::exporters::animate
