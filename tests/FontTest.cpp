#include <gtest/gtest.h>

#include <algorithm>

#include "lime/text/Font.h"
#include "openfl/text/Font.h"

namespace openfl::text {

// Registered fonts and warned names are process-wide: each test starts with none.
class FontTestAccess {
 public:
  static void reset() {
    Font::registered().clear();
    Font::warnedNames().clear();
  }
};

}  // namespace openfl::text

namespace {

using openfl::text::Font;
using openfl::text::FontStyle;
using openfl::text::FontTestAccess;
using openfl::text::FontType;

constexpr const char* kReader = "swf.exporters.animate.AnimateDynamicTextSymbol";

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override { FontTestAccess::reset(); }
  void TearDown() override { FontTestAccess::reset(); }

  static bool listed(std::string_view name) {
    auto fonts = Font::enumerateFonts(true);
    return std::any_of(fonts.begin(), fonts.end(), [&](const auto& f) { return f->fontName == name; });
  }
};

TEST_F(FontTest, SystemFontsAreListedOnlyOnRequestAndAfterRegisteredOnes) {
  EXPECT_TRUE(Font::enumerateFonts().empty());
  Font::registerFont(std::make_shared<Font>("Vesk Display"));
  auto all = Font::enumerateFonts(true);
  ASSERT_GT(all.size(), 1u);
  EXPECT_EQ(all[0]->fontName, "Vesk Display");
  EXPECT_EQ(all[0]->fontType, FontType::EMBEDDED);
  auto dejaVu = std::find_if(all.begin(), all.end(), [](const auto& f) { return f->fontName == "DejaVu Sans"; });
  ASSERT_NE(dejaVu, all.end());
  EXPECT_EQ((*dejaVu)->fontType, FontType::DEVICE);
  EXPECT_EQ(Font::enumerateFonts().size(), 1u);
}

TEST_F(FontTest, AFontFileRegistersUnderItsOwnFamilyAndStyle) {
  auto file = lime::text::Font::fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(Font::registerFont(file));
  auto fonts = Font::enumerateFonts();
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0]->fontName, "DejaVu Sans");
  EXPECT_EQ(fonts[0]->fontStyle, FontStyle::BOLD);
  EXPECT_EQ(fonts[0]->source, file);

  auto notAFont = lime::text::Font::fromBytes(std::make_shared<const lime::utils::Bytes>(64, std::uint8_t(7)));
  EXPECT_FALSE(Font::registerFont(notAFont));
  EXPECT_EQ(Font::enumerateFonts().size(), 1u);
}

TEST_F(FontTest, ExportedFontNamesMatchExactlyThenByTheirLetters) {
  Font::registerFont(std::make_shared<Font>("Vesk-Rounded 2"));
  Font::registerFont(std::make_shared<Font>("Vesk Rounded Bold"));
  Font::registerFont(std::make_shared<Font>("Vesk Serif"));
  struct Case {
    std::optional<std::string> name;
    std::optional<std::string> chosen;
    bool embedFonts;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, true},
      {"", std::nullopt, true},
      {"_sans", std::nullopt, true},
      {"_serif", std::nullopt, true},
      {"_typewriter", std::nullopt, true},
      {"Vesk Serif", std::nullopt, true},       // exact: kept as given
      {"DejaVu Sans", std::nullopt, true},      // a system font, exact
      {"VeskRounded", "Vesk-Rounded 2", true},  // the first whose letters begin with it
      {"VeskSer", "Vesk Serif", true},          // a cut name
      {"Vesk Rounded", std::nullopt, false},    // the name's own space is kept: no match
      {"veskrounded", std::nullopt, false},     // letters compare case by case
      {"VeskRoundedBoldItalic", std::nullopt, false},
  };
  for (const auto& c : cases) {
    auto choice = Font::chooseExportedFont(c.name, kReader);
    EXPECT_EQ(choice.fontName, c.chosen) << c.name.value_or("(none)");
    EXPECT_EQ(choice.embedFonts, c.embedFonts) << c.name.value_or("(none)");
  }
}

TEST_F(FontTest, ArialMatchesARegisteredArialBoldWhenNoFontIsNamedArial) {
  if (listed("Arial")) GTEST_SKIP() << "this system has a font named exactly Arial";
  Font::registerFont(std::make_shared<Font>("Arial Bold", FontStyle::BOLD));
  auto choice = Font::chooseExportedFont("Arial", kReader);
  EXPECT_EQ(choice.fontName, "Arial Bold");
  EXPECT_TRUE(choice.embedFonts);
}

TEST_F(FontTest, AMissingFontWarnsOncePerName) {
  testing::internal::CaptureStdout();
  Font::chooseExportedFont("Nowhere Sans", kReader);
  Font::chooseExportedFont("Nowhere Sans", kReader);
  Font::chooseExportedFont("Nowhere Serif", kReader);
  auto choice = Font::chooseExportedFont("Nowhere Serif", kReader);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(choice.embedFonts);
  EXPECT_EQ(out,
            "[swf.exporters.animate.AnimateDynamicTextSymbol] WARNING: Could not find required font \"Nowhere Sans\", "
            "it has not been embedded\n"
            "[swf.exporters.animate.AnimateDynamicTextSymbol] WARNING: Could not find required font \"Nowhere "
            "Serif\", it has not been embedded\n");
}

}  // namespace
