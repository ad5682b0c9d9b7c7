// Texts of megabytes in a field: what it draws of them and what it measures.

#include <cairo.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "openfl/_internal/renderer/cairo/CairoTextField.h"
#include "openfl/text/TextField.h"
#include "runtime/Error.h"
#include "support/Pictures.h"

namespace {

using openfl::text::TextField;
using openfl::text::TextFormat;

constexpr std::size_t kTenMegabytes = 10 * 1000 * 1000;

std::shared_ptr<TextField> field(bool wrap, double width = 300, double height = 200) {
  auto made = std::make_shared<TextField>();
  made->setDefaultTextFormat(TextFormat("DejaVu Sans", 16, 0x000000));
  made->setWidth(width);
  made->setHeight(height);
  made->setMultiline(true);
  made->setWordWrap(wrap);
  return made;
}

test::Picture drawn(const TextField& f) {
  const int width = int(f.width()), height = int(f.height());
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cairo_t* cr = cairo_create(surface);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  openfl::_internal::renderer::cairo::CairoTextField::render(f, {}, cr);
  cairo_destroy(cr);
  test::Picture picture = test::Picture::of(surface);
  cairo_surface_destroy(surface);
  return picture;
}

std::size_t inkedPixels(const test::Picture& picture) {
  std::size_t inked = 0;
  for (std::uint32_t pixel : picture.pixels) inked += (pixel & 0xFF) < 128;
  return inked;
}

// Words and numbers, repeated up to `characters`, with a line break every
// `lineLength` characters (0: none).
std::string text(std::size_t characters, std::size_t lineLength) {
  std::string out;
  out.reserve(characters + 64);
  for (std::size_t word = 0; out.size() < characters; ++word) {
    out += word % 5 == 0 ? "Vesk " : word % 5 == 1 ? "plays " : word % 5 == 2 ? std::to_string(word) + " " : "frames ";
    if (lineLength && out.size() % lineLength < 7) out.back() = '\n';
  }
  out.resize(characters);
  return out;
}

// The first lines of a ten-megabyte field draw as a field holding only those lines
// does: one paragraph wrapped, one line not wrapped, many short lines.
TEST(TextFieldLongText, TheFirstLinesOfTenMegabytesDrawAsThoseLinesAlone) {
  struct Case {
    const char* name;
    bool wrap;
    std::size_t lineLength;
  };
  const Case cases[] = {
      {"one-wrapped-paragraph", true, 0},
      {"one-unwrapped-line", false, 0},
      {"many-lines", false, 60},
      {"many-wrapped-lines", true, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string big = text(kTenMegabytes, c.lineLength);
    auto huge = field(c.wrap);
    huge->setText(big);
    auto few = field(c.wrap);
    few->setText(big.substr(0, 3000));
    const test::Picture actual = drawn(*huge);
    const test::Picture expected = drawn(*few);
    EXPECT_GT(inkedPixels(expected), 500u) << "the text drew no ink";
    std::string report;
    EXPECT_TRUE(test::agree(actual, expected, std::string("long-text-") + c.name, 8, 0.05, 0, report)) << report;
  }
}

// A field scrolled down draws as a field holding the text from its top line on.
TEST(TextFieldLongText, AScrolledFieldDrawsFromItsTopLine) {
  const std::string big = text(kTenMegabytes, 60);
  auto huge = field(false);
  huge->setText(big);
  huge->setScrollV(1001);
  EXPECT_EQ(huge->scrollV(), 1001);
  std::size_t from = 0;
  for (int line = 0; line < 1000; ++line) from = big.find('\n', from) + 1;
  auto rest = field(false);
  rest->setText(big.substr(from, 3000));
  std::string report;
  EXPECT_TRUE(test::agree(drawn(*huge), drawn(*rest), "long-text-scrolled", 8, 0.05, 0, report)) << report;
}

// Line counts, heights, scroll limits and line texts of a text of many thousand
// paragraphs, beyond what the field keeps shaped at once.
TEST(TextFieldLongText, MetricsOfManyParagraphsAreThoseOfEveryLine) {
  const int paragraphs = 5000;
  std::string big;
  for (int i = 0; i < paragraphs; ++i) big += "Line " + std::to_string(i) + " of the text\n";
  big += "last";
  auto one = field(false);
  one->setText("Line");
  const double lineHeight = one->textHeight();

  auto f = field(false, 300, 200);
  f->setText(big);
  const int visible = int((200 - 4) / lineHeight);
  // Asked before the whole text is laid out.
  EXPECT_EQ(f->getLineText(4321), "Line 4321 of the text");
  EXPECT_EQ(f->bottomScrollV(), visible);
  f->setScrollV(100);
  EXPECT_EQ(f->scrollV(), 100);
  EXPECT_EQ(f->bottomScrollV(), 100 + visible - 1);

  EXPECT_EQ(f->numLines(), paragraphs + 1);
  EXPECT_NEAR(f->textHeight(), (paragraphs + 1) * lineHeight, 0.01);
  EXPECT_EQ(f->maxScrollV(), paragraphs + 1 - visible + 1);
  EXPECT_EQ(f->getLineText(0), "Line 0 of the text");
  EXPECT_EQ(f->getLineText(paragraphs), "last");
  EXPECT_THROW(f->getLineText(paragraphs + 1), runtime::Error);
  EXPECT_THROW(f->getLineText(-1), runtime::Error);
  // A scroll past the end shows the last screen.
  f->setScrollV(1 << 30);
  EXPECT_EQ(f->scrollV(), f->maxScrollV());
  EXPECT_EQ(f->bottomScrollV(), paragraphs + 1);
  f->setScrollV(0);
  EXPECT_EQ(f->scrollV(), 1);

  // The caret and a press count the scroll.
  f->setScrollV(2000);
  f->setSelection(big.find("Line 1999"), big.find("Line 1999"));
  EXPECT_NEAR(f->caretBounds().top, 2, 0.01);
  EXPECT_EQ(f->indexAtPoint(0, 3 + lineHeight), big.find("Line 2000"));
}

// A text that fits scrolls nowhere.
TEST(TextFieldLongText, AShortTextHasNoScroll) {
  auto f = field(false);
  f->setText("one\ntwo");
  EXPECT_EQ(f->maxScrollV(), 1);
  EXPECT_EQ(f->bottomScrollV(), 2);
  f->setScrollV(5);
  EXPECT_EQ(f->scrollV(), 1);
}

}  // namespace
