/*
 * Tests the font registry and name matching: fonts registered as objects or read from font files,
 * listing with and without the system's installed fonts, text layout picking a registered file's
 * face, and how names asked for by exported text map to registered fonts. Each test clears the
 * registry through FontTestAccess. Warnings about missing names are checked on captured standard
 * output.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>

#include "openfl/text/TextEncoding.h"
#include "openfl/text/TextLayout.h"

#include "lime/text/Font.h"
#include "openfl/text/Font.h"
#include "support/TempFolder.h"

namespace openfl::text {

// Registered fonts and warned names are process-wide: each test starts with none.
class FontTestAccess {
 public:
  // Called in both SetUp and TearDown, so neither leftovers from an earlier test nor this test's
  // registrations reach the next one.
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

// The label that chooseExportedFont prints in brackets at the start of each warning line.
constexpr const char* kReader = "swf.exporters.animate.AnimateDynamicTextSymbol";

class FontTest : public ::testing::Test {
 protected:
  void SetUp() override { FontTestAccess::reset(); }
  void TearDown() override { FontTestAccess::reset(); }

  static bool listed(std::string_view name) {
    // Passing true adds the installed system fonts, so this tells whether any font at all,
    // registered or installed, has exactly this name.
    auto fonts = Font::enumerateFonts(true);
    return std::any_of(fonts.begin(), fonts.end(), [&](const auto& f) { return f->fontName == name; });
  }
};

TEST_F(FontTest, SystemFontsAreListedOnlyOnRequestAndAfterRegisteredOnes) {
  EXPECT_TRUE(Font::enumerateFonts().empty());
  Font::registerFont(std::make_shared<Font>("Vesk Display"));
  auto all = Font::enumerateFonts(true);
  // More than one: the registered font comes first and the installed ones follow it.
  ASSERT_GT(all.size(), 1u);
  EXPECT_EQ(all[0]->fontName, "Vesk Display");
  EXPECT_EQ(all[0]->fontType, FontType::EMBEDDED);
  auto dejaVu = std::find_if(all.begin(), all.end(), [](const auto& f) { return f->fontName == "DejaVu Sans"; });
  ASSERT_NE(dejaVu, all.end());
  EXPECT_EQ((*dejaVu)->fontType, FontType::DEVICE);
  // Without the argument, only the one registered font is listed again.
  EXPECT_EQ(Font::enumerateFonts().size(), 1u);
}

TEST_F(FontTest, AFontFileRegistersUnderItsOwnFamilyAndStyle) {
  // Relies on that font file being installed at this path.
  auto file = lime::text::Font::fromFile("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
  ASSERT_NE(file, nullptr);
  ASSERT_TRUE(Font::registerFont(file));
  auto fonts = Font::enumerateFonts();
  ASSERT_EQ(fonts.size(), 1u);
  EXPECT_EQ(fonts[0]->fontName, "DejaVu Sans");
  EXPECT_EQ(fonts[0]->fontStyle, FontStyle::BOLD);
  EXPECT_EQ(fonts[0]->source, file);

  // Sixty-four bytes of value 7 are no font: registration reports false and leaves the list as it
  // was.
  auto notAFont = lime::text::Font::fromBytes(std::make_shared<const lime::utils::Bytes>(64, std::uint8_t(7)));
  EXPECT_FALSE(Font::registerFont(notAFont));
  EXPECT_EQ(Font::enumerateFonts().size(), 1u);
}

// DejaVu Sans Bold renamed "VeskTs Sans": a real font file whose family no system
// has, written beside the test and removed after it.
class RenamedFontFile {
 public:
  RenamedFontFile() {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    replaceAll(bytes, std::string("DejaVu"), std::string("VeskTs"));
    // The name also appears with a zero byte between its letters. Both replacements keep the same
    // length, so no byte after a match moves.
    replaceAll(bytes, std::string("D\0e\0j\0a\0V\0u", 11), std::string("V\0e\0s\0k\0T\0s", 11));
    path_ = folder_.write("VeskTsSans-Bold.ttf", bytes);
  }
  const std::string& path() const { return path_; }

 private:
  static void replaceAll(std::string& bytes, const std::string& from, const std::string& to) {
    // Searching on from just past each replacement never revisits text already replaced.
    for (auto at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
      bytes.replace(at, from.size(), to);
  }
  vesk::test::TempFolder folder_{"vesk-font"};
  std::string path_;
};

double widthIn(const char* family, bool bold = false) {
  // Lays out a fixed sentence at size 20 in a 1000 by 100 box. The resulting width tells which
  // face was used, because the bold face is wider.
  openfl::text::TextFormat format(family, 20);
  format.bold = bold;
  openfl::text::TextLayout layout;
  layout.update(openfl::text::decodeUtf8("Registered fonts draw"), format, {}, {1000, 100});
  return layout.textWidth();
}

TEST_F(FontTest, ARegisteredFontFileDrawsTextThatNamesItsFamily) {
  RenamedFontFile file;
  double regular = widthIn("DejaVu Sans");
  double bold = widthIn("DejaVu Sans", true);
  // The bold face must be clearly wider, or the equal width below could not tell the two faces
  // apart.
  ASSERT_GT(bold, regular + 1);
  // Proves that no installed font already carries the new family name.
  EXPECT_FALSE(listed("VeskTs Sans"));

  ASSERT_TRUE(Font::registerFont(lime::text::Font::fromFile(file.path())));
  ASSERT_EQ(Font::enumerateFonts().size(), 1u);
  EXPECT_EQ(Font::enumerateFonts()[0]->fontName, "VeskTs Sans");
  // The family's only face is the bold one: text naming it draws bold.
  EXPECT_DOUBLE_EQ(widthIn("VeskTs Sans"), bold);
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
  // A chosen name of none means the requested name is kept as it is. embedFonts is false only in
  // the cases where no font matched at all.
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
  // The letter match is reached only when no font has the exact name, so the test cannot run where
  // such a font is installed.
  if (listed("Arial")) GTEST_SKIP() << "this system has a font named exactly Arial";
  Font::registerFont(std::make_shared<Font>("Arial Bold", FontStyle::BOLD));
  auto choice = Font::chooseExportedFont("Arial", kReader);
  EXPECT_EQ(choice.fontName, "Arial Bold");
  EXPECT_TRUE(choice.embedFonts);
}

TEST_F(FontTest, AMissingFontWarnsOncePerName) {
  // Warnings go to standard output, which is captured here for the exact comparison below.
  testing::internal::CaptureStdout();
  Font::chooseExportedFont("Nowhere Sans", kReader);
  Font::chooseExportedFont("Nowhere Sans", kReader);
  Font::chooseExportedFont("Nowhere Serif", kReader);
  auto choice = Font::chooseExportedFont("Nowhere Serif", kReader);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_FALSE(choice.embedFonts);
  // Two lines for four lookups: repeating a name that was already warned about prints nothing
  // more.
  EXPECT_EQ(out,
            "[swf.exporters.animate.AnimateDynamicTextSymbol] WARNING: Could not find required font \"Nowhere Sans\", "
            "it has not been embedded\n"
            "[swf.exporters.animate.AnimateDynamicTextSymbol] WARNING: Could not find required font \"Nowhere "
            "Serif\", it has not been embedded\n");
}

}  // namespace
