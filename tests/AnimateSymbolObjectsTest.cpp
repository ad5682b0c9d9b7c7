/*
 * Checks the display objects an AnimateLibrary creates from parsed symbols: text fields, static
 * texts, shapes, bitmaps and buttons. fieldOf places one dynamic text record beside a font with id
 * 9 and returns the created TextField. solidFills pulls the solid fills out of a drawing so they
 * can be compared as colour and alpha pairs. The last fixture loads the bundle written by
 * writeAnimateFixture, so bitmap symbols and bitmap fills can be checked against the merged
 * pictures.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "openfl/display/Bitmap.h"
#include "openfl/display/BitmapData.h"
#include "openfl/display/MovieClip.h"
#include "openfl/display/Shape.h"
#include "openfl/display/SimpleButton.h"
#include "openfl/text/Font.h"
#include "openfl/text/StaticText.h"
#include "openfl/text/TextField.h"
#include "support/AnimateFixtures.h"
#include "support/RegistryFixtures.h"
#include "swf/exporters/animate/AnimateLibrary.h"

using namespace swf::exporters::animate;
using vesk::test::parsedLibrary;
using namespace openfl::display;
using openfl::text::TextField;
using openfl::text::TextFormatAlign;

namespace {

// A record that sets fontID 9 gets the font's ascent 20480 as 1 and descent 5120 as 0.25. Each
// call parses a new library.
std::shared_ptr<TextField> fieldOf(const std::string& record) {
  auto library = parsedLibrary(R"({"symbols": [{"type": 3, "id": 9, "ascent": 20480, "descent": 5120},
      {"type": 2, "id": 1, )" + record +
                               "}]}");
  return std::dynamic_pointer_cast<TextField>(library->createDisplayObject(1));
}

TEST(AnimateSymbolObjects, DynamicTextsBuildTheirFieldAndFormat) {
  // A font that only the letter search finds.
  openfl::text::Font::registerFont(std::make_shared<openfl::text::Font>("Vesktestface Bold"));
  struct Case {
    const char* record;
    double size;
    std::optional<double> leftMargin;
    std::optional<TextFormatAlign> align;
    std::optional<std::string> font;
    bool embed;
  };
  // Size is fontHeight divided by 20 and rounded, so 250 gives 13 and 230 gives 12. A left margin
  // is read only when "align" is set and is then truncated: 210 gives 10. A font found neither by
  // name nor by the search keeps its name but turns embedFonts off.
  const Case cases[] = {
      {R"("rect": [0, 0, 20, 20], "fontHeight": 250)", 13, {}, {}, {}, true},
      {R"("rect": [0, 0, 20, 20], "fontHeight": 230)", 12, {}, {}, {}, true},
      {R"("rect": [0, 0, 20, 20], "leftMargin": 200)", 0, {}, {}, {}, true},
      {R"("rect": [0, 0, 20, 20], "align": "left", "leftMargin": 210)", 0, 10, {}, {}, true},
      {R"("rect": [0, 0, 20, 20], "align": "center")", 0, 0, TextFormatAlign::CENTER, {}, true},
      {R"("rect": [0, 0, 20, 20], "align": "justify")", 0, 0, TextFormatAlign::JUSTIFY, {}, true},
      {R"("rect": [0, 0, 20, 20], "fontName": "_serif")", 0, {}, {}, "_serif", true},
      {R"("rect": [0, 0, 20, 20], "fontName": "Vesktestface")", 0, {}, {}, "Vesktestface Bold", true},
      {R"("rect": [0, 0, 20, 20], "fontName": "Vesk No Such Face")", 0, {}, {}, "Vesk No Such Face", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.record);
    // Standard output is captured and discarded so the last case's missing-font warning stays out
    // of the test log.
    testing::internal::CaptureStdout();
    auto field = fieldOf(c.record);
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(field);
    const auto& format = field->defaultTextFormat();
    EXPECT_EQ(format.size, c.size);
    // Without "align" the margin is not set: the kit's default, 0, holds.
    EXPECT_EQ(format.leftMargin.value_or(0), c.leftMargin.value_or(0));
    if (c.align) {
      EXPECT_EQ(format.align, c.align);
    }
    if (c.font) {
      EXPECT_EQ(format.font, c.font);
    }
    EXPECT_EQ(field->embedFonts, c.embed);
  }
}

TEST(AnimateSymbolObjects, AMissingFontWarnsOnceAndTheFieldIsStillMade) {
  testing::internal::CaptureStdout();
  // Both fields come from separate libraries and name the same missing font, yet the warning
  // appears once. Both fields are still created.
  auto first = fieldOf(R"("rect": [0, 0, 20, 20], "fontName": "Vesk Missing Face")");
  auto second = fieldOf(R"("rect": [0, 0, 20, 20], "fontName": "Vesk Missing Face")");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[swf.exporters.animate.AnimateDynamicTextSymbol] WARNING: Could not find required font \"Vesk Missing "
            "Face\", it has not been embedded\n");
  EXPECT_TRUE(first && second);
  EXPECT_FALSE(second->embedFonts);
}

TEST(AnimateSymbolObjects, DynamicTextFieldBoxKindAndText) {
  auto field = fieldOf(R"("rect": [-40, 20, 2000, 410], "text": "<b>Hi</b>", "html": true, "border": true,
      "input": true, "multiline": true, "wordWrap": true, "password": true, "color": 4294901760, "fontID": 9)");
  ASSERT_TRUE(field);
  // The rect [-40, 20, 2000, 410] in twips gives a field of 100 by 20.5 with its text offset at
  // (-2, 1). Because html is set, the tags are parsed and the text reads Hi.
  EXPECT_EQ(field->width(), 100);
  EXPECT_EQ(field->height(), 20.5);
  EXPECT_EQ(field->textOffset().x, -2);
  EXPECT_EQ(field->textOffset().y, 1);
  EXPECT_EQ(field->text(), "Hi");
  // The border also turns on the background. The field is not selectable because the record does
  // not ask for it.
  EXPECT_TRUE(field->border && field->background);
  EXPECT_EQ(field->type(), openfl::text::TextFieldType::INPUT);
  EXPECT_TRUE(field->multiline() && field->wordWrap() && field->displayAsPassword());
  EXPECT_FALSE(field->selectable);
  // The colour 0xFFFF0000 loses its top byte.
  EXPECT_EQ(field->defaultTextFormat().color, 0xFF0000u);
  EXPECT_EQ(field->defaultTextFormat().ascent, 1);
  EXPECT_EQ(field->defaultTextFormat().descent, 0.25);

  // Without html, the markup stays as text.
  auto plain = fieldOf(R"("rect": [0, 0, 20, 20], "text": "<b>Hi</b>")");
  EXPECT_EQ(plain->text(), "<b>Hi</b>");
  EXPECT_FALSE(plain->defaultTextFormat().ascent);  // fontID 0 names no font
}

// The solid fills of a drawing, as colour/alpha pairs.
std::vector<std::pair<std::uint32_t, double>> solidFills(const Graphics& graphics) {
  std::vector<std::pair<std::uint32_t, double>> out;
  // Only fill parts holding a solid fill are kept; bitmap and gradient fills and strokes are
  // skipped.
  for (const auto& part : graphics.parts()) {
    if (auto* fill = std::get_if<GraphicsFillPart>(&part)) {
      if (auto* solid = std::get_if<GraphicsSolidFill>(&fill->fill)) out.push_back({solid->color, solid->alpha});
    }
  }
  return out;
}

TEST(AnimateSymbolObjects, StaticTextsDrawTheirGlyphsInTheRecordsColour) {
  // Glyph 0 fills a square of 20480 units and glyph 1 has no fill, so one solid fill appears for
  // each use of glyph 0. The record sets the fill colour, not the glyph. With no colour it is
  // 0xFFFFFF at alpha 0, and 0x80FF0000 gives 0xFF0000 at alpha 128/255 because the top byte is
  // the alpha. The text is rebuilt from the font's codes, glyph 0 as 65 and glyph 1 as 66.
  const std::string font = R"({"type": 3, "id": 3, "codes": [65, 66],
      "glyphs": [[1, 255, 0.5, 8, 0, 0, 7, 20480, 0, 7, 20480, 20480, 5], [8, 0, 0, 7, 1024, 1024]]})";
  struct Case {
    const char* colour;
    std::uint32_t fill;
    double alpha;
  };
  const Case cases[] = {
      {"", 0xFFFFFF, 0}, {R"("color": 4278190080, )", 0, 1}, {R"("color": 2164195328, )", 0xFF0000, 128.0 / 255}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    auto library =
        parsedLibrary(R"({"symbols": [)" + font + R"(, {"type": 6, "id": 6, "matrix": [1, 0, 0, 1, 200, 400],
        "records": [{"fontID": 3, )" +
                      c.colour + R"("fontHeight": 400, "glyphs": [0, 1, 0], "advances": [400, 200, 0]}]}]})");
    auto text = std::dynamic_pointer_cast<openfl::text::StaticText>(library->createDisplayObject(6));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->text(), "ABA");
    EXPECT_EQ(solidFills(text->graphics()),
              (std::vector<std::pair<std::uint32_t, double>>{{c.fill, c.alpha}, {c.fill, c.alpha}}));
    // Each glyph is an em square at 20 pixels: the first at the pen (10, 20), the last
    // 30 pixels on (advances of 20 and 10).
    auto bounds = text->graphics().bounds();
    EXPECT_DOUBLE_EQ(bounds.x, 10);
    EXPECT_DOUBLE_EQ(bounds.y, 20);
    EXPECT_DOUBLE_EQ(bounds.right(), 60);
    EXPECT_DOUBLE_EQ(bounds.bottom(), 40);
    // A later object copies the drawing and text.
    auto again = std::dynamic_pointer_cast<openfl::text::StaticText>(library->createDisplayObject(6));
    EXPECT_EQ(again->text(), "ABA");
    EXPECT_EQ(again->graphics().parts().size(), text->graphics().parts().size());
  }
}

// A glyph's LineStyle acts as in a shape: every operand counts, not only the
// thickness, colour and alpha.
TEST(AnimateSymbolObjects, GlyphsAndShapesStyleTheirLinesAlike) {
  // After opcode 6 come thickness 2, colour 255, alpha 0.5 and pixel hinting true. Scale mode 1,
  // caps 2 and joints 1 map to NONE, SQUARE and MITER, and the miter limit is 5. A move and a line
  // to 1024 follow.
  const std::string commands = "[6, 2, 255, 0.5, true, 1, 2, 1, 5, 8, 0, 0, 7, 1024, 0]";
  auto library = parsedLibrary(R"({"symbols": [{"type": 4, "id": 4, "commands": )" + commands +
                               R"(}, {"type": 3, "id": 3, "codes": [65], "glyphs": [)" + commands +
                               R"(]}, {"type": 6, "id": 6, "matrix": [1, 0, 0, 1, 0, 0], "records": [{"fontID": 3,
                        "fontHeight": 400, "glyphs": [0], "advances": [0]}]}]})");
  // Each object must hold exactly one drawing part, the stroke. Without it the lambda returns a
  // default stroke, so the checks fail rather than crash.
  auto strokeOf = [&](int id) {
    auto object = library->createDisplayObject(id);
    const Graphics& graphics = id == 4 ? std::dynamic_pointer_cast<Shape>(object)->graphics()
                                       : std::dynamic_pointer_cast<openfl::text::StaticText>(object)->graphics();
    EXPECT_EQ(graphics.parts().size(), 1u);
    auto* part = graphics.parts().empty() ? nullptr : std::get_if<GraphicsStrokePart>(&graphics.parts()[0]);
    return part ? part->stroke : GraphicsStroke{};
  };
  for (int id : {4, 6}) {
    SCOPED_TRACE(id);
    const GraphicsStroke stroke = strokeOf(id);
    EXPECT_EQ(stroke.thickness, 2);
    EXPECT_EQ(stroke.color, 0xFFu);
    EXPECT_EQ(stroke.alpha, 0.5);
    EXPECT_TRUE(stroke.pixelHinting);
    EXPECT_EQ(stroke.scaleMode, LineScaleMode::NONE);
    EXPECT_EQ(stroke.caps, CapsStyle::SQUARE);
    EXPECT_EQ(stroke.joints, JointStyle::MITER);
    EXPECT_EQ(stroke.miterLimit, 5);
  }
}

TEST(AnimateSymbolObjects, ShapesAreDrawnOnceAndCopied) {
  // The shape fills with 0xFF0000 at alpha 1, moves, draws two lines and ends the fill. It then
  // sets a line style and draws one segment, which gives a fill part followed by a stroke part.
  auto library = parsedLibrary(R"({"symbols": [{"type": 4, "id": 4,
      "commands": [1, 16711680, 1, 8, 200, 400, 7, 410, 400, 7, 410, 10, 5, 6, 2, 0, 1, false, 2, 1, 2, 3, 8, 0, 0, 7, 20, 0]}]})");
  auto first = std::dynamic_pointer_cast<Shape>(library->createDisplayObject(4));
  ASSERT_TRUE(first);
  EXPECT_EQ(solidFills(first->graphics()), (std::vector<std::pair<std::uint32_t, double>>{{0xFF0000, 1}}));
  ASSERT_EQ(first->graphics().parts().size(), 2u);  // the fill, then the line
  auto* stroke = std::get_if<GraphicsStrokePart>(&first->graphics().parts()[1]);
  ASSERT_TRUE(stroke);
  EXPECT_EQ(stroke->stroke.thickness, 2);
  // Each createDisplayObject call hands out its own copy of the drawing. Clearing this one leaves
  // the first and any later object with both parts.
  auto second = std::dynamic_pointer_cast<Shape>(library->createDisplayObject(4));
  second->graphics().clear();  // a copy: the first keeps its drawing
  EXPECT_EQ(first->graphics().parts().size(), 2u);
  EXPECT_EQ(std::dynamic_pointer_cast<Shape>(library->createDisplayObject(4))->graphics().parts().size(), 2u);
  // An id with no symbol gives null.
  EXPECT_FALSE(library->createDisplayObject(77));
}

class AnimateSymbolBundle : public registrytest::RegistryTest {};

TEST_F(AnimateSymbolBundle, BitmapsButtonsAndBitmapFillsUseTheBundlesPictures) {
  std::string bundle = dir / "vesk.zip";
  vesk::test::writeAnimateFixture(bundle);
  auto future = AnimateLibrary::loadFromFile(bundle);
  settle(future);
  ASSERT_TRUE(future.isComplete());
  auto library = future.value();

  // Bitmap symbol 1 has an alpha picture, so its Bitmap uses the merged picture, 2 by 2 and
  // transparent, with smoothing on. Symbol 2's Bitmap has smoothing off.
  auto picture = std::dynamic_pointer_cast<Bitmap>(library->createDisplayObject(1));
  ASSERT_TRUE(picture && picture->bitmapData);
  EXPECT_TRUE(picture->smoothing);
  // The merged picture: 2 by 2, transparent.
  EXPECT_EQ(picture->bitmapData->width(), 2);
  EXPECT_TRUE(picture->bitmapData->transparent());
  auto plain = std::dynamic_pointer_cast<Bitmap>(library->createDisplayObject(2));
  ASSERT_TRUE(plain && plain->bitmapData);
  EXPECT_FALSE(plain->smoothing);

  // The second part of shape 4 is a bitmap fill, and its picture is the merged transparent one.
  auto shape = std::dynamic_pointer_cast<Shape>(library->createDisplayObject(4));
  ASSERT_TRUE(shape);
  ASSERT_EQ(shape->graphics().parts().size(), 2u);
  auto* fill = std::get_if<GraphicsFillPart>(&shape->graphics().parts()[1]);
  ASSERT_TRUE(fill);
  auto* bitmapFill = std::get_if<GraphicsBitmapFill>(&fill->fill);
  ASSERT_TRUE(bitmapFill && bitmapFill->bitmapData);
  EXPECT_TRUE(bitmapFill->bitmapData->transparent());

  // Every state of button 8, including the hit state, is a MovieClip with one child. The over
  // state's child has a red offset of 127.5, against 255 in the up state.
  auto button = std::dynamic_pointer_cast<SimpleButton>(library->createDisplayObject(8));
  ASSERT_TRUE(button);
  for (const auto& state : {button->upState, button->overState, button->downState, button->hitTestState}) {
    auto clip = std::dynamic_pointer_cast<MovieClip>(state);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->numChildren(), 1);
  }
  auto up = std::dynamic_pointer_cast<MovieClip>(button->upState)->getChildAt(0);
  auto over = std::dynamic_pointer_cast<MovieClip>(button->overState)->getChildAt(0);
  EXPECT_EQ(up->colorTransform().redOffset, 255);
  EXPECT_EQ(over->colorTransform().redOffset, 127.5);
  EXPECT_FALSE(library->createDisplayObject(3));  // a font makes nothing
}

}  // namespace
