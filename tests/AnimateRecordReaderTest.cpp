/*
 * Checks the static readers of AnimateRecordReader, which turn loose JSON values into integers,
 * colours, numbers, matrices, colour transforms, shape command lists and filter lists. Most tests
 * are tables of input text and expected result, with the input parsed by runtime::Json. Command
 * lists are compared through describe, which renders each command variant as a short word with its
 * operands, so a whole list can be checked as one string. Errors are caught as text through
 * errorOf and must begin with the label the caller passed.
 */
#include <gtest/gtest.h>

#include <string>
#include <variant>
#include <vector>

#include "runtime/Json.h"
#include "support/Errors.h"
#include "swf/exporters/animate/AnimateRecordReader.h"

using swf::exporters::animate::AnimateCommandList;
using swf::exporters::animate::AnimateFilter;
using swf::exporters::animate::AnimateRecordReader;
using swf::exporters::animate::AnimateShapeCommand;
using C = AnimateShapeCommand;
namespace core = swf::exporters::core;

namespace {

// Parses the text as JSON; the readers take the resulting Dynamic.
runtime::Dynamic json(const std::string& text) { return runtime::Json::parse(text); }

// The commands in a short text form, so a table can say what a list reads as.
std::string describe(const AnimateCommandList& list) {
  std::string out;
  auto num = [](double v) { return runtime::formatFloat(v); };
  // Entries are joined by single spaces, so an empty list renders as an empty string.
  for (const auto& entry : list) {
    if (!out.empty()) out += " ";
    std::visit(
        [&](const auto& c) {
          using T = std::decay_t<decltype(c)>;
          if constexpr (std::is_same_v<T, C::BeginBitmapFill>) {
            out += "bitmap(" + std::to_string(c.bitmap) + (c.matrix ? ",m" : ",-") + (c.repeat ? ",r" : ",-") +
                   (c.smooth ? ",s)" : ",-)");
          } else if constexpr (std::is_same_v<T, C::BeginFill>) {
            out += "fill(" + std::to_string(c.color) + "," + num(c.alpha) + ")";
          } else if constexpr (std::is_same_v<T, C::BeginGradientFill>) {
            out += "gradient(" + std::to_string(c.type) + "," + std::to_string(c.colors.size()) + "," +
                   (c.alphas ? std::to_string(c.alphas->size()) : "-") + "," +
                   (c.ratios ? std::to_string(c.ratios->size()) : "-") + "," + std::to_string(c.spreadMethod) + "," +
                   std::to_string(c.interpolationMethod) + ")";
          } else if constexpr (std::is_same_v<T, C::CurveTo>) {
            out +=
                "curve(" + num(c.controlX) + "," + num(c.controlY) + "," + num(c.anchorX) + "," + num(c.anchorY) + ")";
          } else if constexpr (std::is_same_v<T, C::EndFill>) {
            out += "end";
          } else if constexpr (std::is_same_v<T, C::LineStyle>) {
            // A LineStyle without a thickness prints as noline. In the long form, 99, -1 and "-"
            // mark fields that are unset.
            if (!c.thickness) {
              out += "noline";
            } else {
              out += "line(" + num(*c.thickness) + "," + std::to_string(c.color.value_or(99)) + "," +
                     (c.alpha ? num(*c.alpha) : "-") + "," + (c.pixelHinting ? (*c.pixelHinting ? "t" : "f") : "-") +
                     "," + std::to_string(c.scaleMode.value_or(-1)) + "," + std::to_string(c.caps.value_or(-1)) + "," +
                     std::to_string(c.joints.value_or(-1)) + "," + (c.miterLimit ? num(*c.miterLimit) : "-") + ")";
            }
          } else if constexpr (std::is_same_v<T, C::LineTo>) {
            out += "line to(" + num(c.x) + "," + num(c.y) + ")";
          } else {
            out += "move(" + num(c.x) + "," + num(c.y) + ")";
          }
        },
        entry.command);
  }
  return out;
}

TEST(AnimateRecordReader, ValuesReadAsTheFormatSays) {
  struct Case {
    const char* value;
    int integer;
    std::uint32_t color;
  };
  const Case cases[] = {
      {"5", 5, 5},
      {"5.9", 5, 5},
      {"-5.9", -5, 4294967291u},
      {"true", 1, 1},
      {"false", 0, 0},
      {"\"7\"", 0, 0},
      {"null", 0, 0},
      {"[3]", 0, 0},
      {"1e300", 2147483647, 0},
      {"4278190080", 2147483647, 0xFF000000u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    auto value = json(c.value);
    EXPECT_EQ(AnimateRecordReader::integer(value), c.integer);
    // The table gives no colour for 1e300, so its colour is not checked.
    if (std::string(c.value) != "1e300") {
      EXPECT_EQ(AnimateRecordReader::color(value), c.color);
    }
  }
  // A string reads as 0 without raising. Only a non-finite value raises, and its message begins
  // with the label.
  EXPECT_EQ(AnimateRecordReader::number(json("\"2\""), "x"), 0);
  EXPECT_EQ(errorOf([] { AnimateRecordReader::number(json("1e400"), "Sprite symbol 3 matrix"); }),
            "Sprite symbol 3 matrix is not a finite number");
}

// The first four elements are used as given. The translation is truncated to whole twips and
// divided by 20, so 100.9 gives 5, -19.9 gives -0.95 and 30 gives 1.5. Missing, null and text
// elements read as 0, and extra elements are ignored.
TEST(AnimateRecordReader, MatricesTruncateTheirTranslationToTwips) {
  struct Case {
    const char* array;
    openfl::geom::Matrix expected;
  };
  const Case cases[] = {
      {"[2, 0, 0, 2, 100.9, -40]", {2, 0, 0, 2, 5, -2}},
      {"[1, 0, 0, 1]", {1, 0, 0, 1, 0, 0}},
      {"[]", {0, 0, 0, 0, 0, 0}},
      {"[0.5, 0.25, -0.25, 0.5, 30, 50, 99, 99]", {0.5, 0.25, -0.25, 0.5, 1.5, 2.5}},
      {"[1, null, \"x\", 1, -19.9, 0]", {1, 0, 0, 1, -0.95, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.array);
    auto value = json(c.array);
    auto matrix = AnimateRecordReader::matrix(&value, "here");
    ASSERT_TRUE(matrix);
    EXPECT_EQ(*matrix, c.expected);
  }
  // A null value and a null pointer both mean no matrix.
  auto null = json("null");
  EXPECT_FALSE(AnimateRecordReader::matrix(&null, "here"));
  EXPECT_FALSE(AnimateRecordReader::matrix(nullptr, "here"));
}

// Scale factors and translations are checked separately. Factors of 1e300 or -40000 fail, while a
// translation of 1e12 is reported in twips.
TEST(AnimateRecordReader, OutOfRangeTransformsRaise) {
  const std::pair<const char*, const char*> cases[] = {
      {"[1e300, 0, 0, 1, 0, 0]", "f matrix is out of range: 1e+300"},
      {"[1, 0, 0, -40000, 0, 0]", "f matrix is out of range: -40000"},
      {"[1, 0, 0, 1, 1e12, 0]", "f matrix is out of range: 1e+12 twips"},
      {"[1, 0, 0, 1, 0, -1e999]", "f matrix is not a finite number"},
  };
  for (const auto& [array, text] : cases) {
    SCOPED_TRACE(array);
    auto value = json(array);
    EXPECT_EQ(errorOf([&] { AnimateRecordReader::matrix(&value, "f"); }), text);
  }
  auto inf = json("[20, 20, 20, 1e400]");
  EXPECT_EQ(errorOf([&] { AnimateRecordReader::colorTransform(&inf, "f"); }),
            "f colorTransform is not a finite number");
}

// Multipliers and offsets are both divided by 20: 20 gives 1, 10 gives 0.5 and 5100 gives 255.
TEST(AnimateRecordReader, ColorTransformsDivideByTwenty) {
  auto value = json("[20, 20, 20, 10, 0, 0, 0, 0]");
  auto halved = AnimateRecordReader::colorTransform(&value, "f");
  ASSERT_TRUE(halved);
  EXPECT_EQ(*halved, openfl::geom::ColorTransform(1, 1, 1, 0.5));
  auto offsets = json("[0, 0, 0, 20, 5100, -5100]");
  EXPECT_EQ(*AnimateRecordReader::colorTransform(&offsets, "f"), openfl::geom::ColorTransform(0, 0, 0, 1, 255, -255));
}

// The opcodes are 8 move, 7 line to, 5 end, 1 fill, 3 no line, 6 line style, 4 curve, 0 bitmap
// fill and 2 gradient. Coordinates are truncated to twips and divided by 20, so 410 gives 20.5 and
// -15.9 gives -0.75. An element that names no opcode, such as 9, 1.5, null or "1", is passed over
// on its own. A fill without an alpha reads alpha 0, and a null thickness gives no line.
TEST(AnimateRecordReader, CommandListsReadByTheirRows) {
  const std::pair<const char*, const char*> cases[] = {
      {"[8, 200, 400, 7, 410, 400, 7, 410, 10, 5]", "move(10,20) line to(20.5,20) line to(20.5,0.5) end"},
      {"[9, 8, 0, 0]", "move(0,0)"},
      {"[1.5, 5]", "end"},
      {"[null, \"1\", 5]", "end"},
      {"[1, 16711680]", "fill(16711680,0)"},
      {"[1, 16711680, 1]", "fill(16711680,1)"},
      {"[3]", "noline"},
      {"[6, 2, 0, 1, false, 2, 1, 2, 3]", "line(2,0,1,f,2,1,2,3)"},
      {"[6, null, 0, 1, false, 2, 1, 2, 3]", "noline"},
      {"[6, 1, null, null, null, null, null, null, null]", "line(1,99,-,-,-1,-1,-1,-)"},
      {"[4, 15.9, -15.9, 20, 40]", "curve(0.75,-0.75,1,2)"},
      {"[0, 3, [1, 0, 0, 1, 0, 0], 1, 0]", "bitmap(3,m,r,-)"},
      {"[0, 3, null, 0, 2.5]", "bitmap(3,-,-,s)"},
      {"[2, 1, [255, 65280], [1, 0.5], [0, 255], null, 2, null, 0.5]", "gradient(1,2,2,2,2,1)"},
      {"[2, 0, [255], null, null, null, null, 0]", "gradient(0,1,-,-,0,0)"},
      {"[7, 20]", "line to(1,0)"},  // operands past the end read as 0
      {"[]", ""},
  };
  for (const auto& [list, expected] : cases) {
    SCOPED_TRACE(list);
    EXPECT_EQ(describe(AnimateRecordReader::commands(json(list), "s")), expected);
  }
  // The range error gives the value in twips, before the division by 20.
  EXPECT_EQ(errorOf([] { AnimateRecordReader::commands(json("[8, 1e30, 0]"), "Shape symbol 2"); }),
            "Shape symbol 2 command is out of range: 1e+30 twips");
}

// The first element of each entry is the filter type: 0 blur, 1 colour matrix, 2 drop shadow and 3
// glow. An unknown type such as 7, an empty array, null and a type of 1.5 are all skipped, so two
// filters remain out of six entries.
TEST(AnimateRecordReader, FilterListsSkipWhatNamesNoFilter) {
  auto list = json("[[0, 4, 4, 1], [7, 1], [], null, [3, 16711680, 1, 6, 6, 2, 1, false, false], [1.5]]");
  auto filters = AnimateRecordReader::filters(&list, "f");
  ASSERT_TRUE(filters);
  ASSERT_EQ(filters->size(), 2u);
  // The expected filter sets only blurX, blurY and quality. Everything else, including the type,
  // keeps AnimateFilter's defaults, which the type-0 entry must match.
  AnimateFilter blur;
  blur.blurX = 4;
  blur.blurY = 4;
  blur.quality = 1;
  EXPECT_EQ((*filters)[0], blur);
  AnimateFilter glow;
  glow.type = core::FilterType::GlowFilter;
  glow.color = 0xFF0000;
  glow.alpha = 1;
  glow.blurX = 6;
  glow.blurY = 6;
  glow.strength = 2;
  glow.quality = 1;
  EXPECT_EQ((*filters)[1], glow);

  // The twelve-element drop shadow gives distance 4, angle 45, colour 0xFFFFFF, quality 2 and
  // three flags. A colour-matrix entry without a matrix keeps none, and a short matrix still reads
  // out to index 19.
  auto shadow = json("[[2, 4, 45, 16777215, 0.5, 2, 3, 1, 2.7, true, false, true], [1], [1, [2, 0, 0, 0, 5]]]");
  auto read = *AnimateRecordReader::filters(&shadow, "f");
  ASSERT_EQ(read.size(), 3u);
  EXPECT_EQ(read[0].type, core::FilterType::DropShadowFilter);
  EXPECT_EQ(read[0].distance, 4);
  EXPECT_EQ(read[0].angle, 45);
  EXPECT_EQ(read[0].color, 0xFFFFFFu);
  EXPECT_EQ(read[0].quality, 2);
  EXPECT_TRUE(read[0].inner);
  EXPECT_FALSE(read[0].knockout);
  EXPECT_TRUE(read[0].hideObject);
  EXPECT_FALSE(read[1].matrix);  // the identity
  ASSERT_TRUE(read[2].matrix);
  EXPECT_EQ((*read[2].matrix)[0], 2);
  EXPECT_EQ((*read[2].matrix)[4], 5);
  EXPECT_EQ((*read[2].matrix)[19], 0);  // missing elements read as 0

  // As with matrices, a null list or a null pointer gives no filter list at all, not an empty one.
  auto null = json("null");
  EXPECT_FALSE(AnimateRecordReader::filters(&null, "f"));
  EXPECT_FALSE(AnimateRecordReader::filters(nullptr, "f"));
}

}  // namespace
