/*
 * Exercises TextField through its public calls: plain and HTML text, per-range formats, measuring
 * against the field box, password display, key and typed-text editing on input fields, change
 * events, caret placement, and StaticText bounds and hits. Each test builds its own field with the
 * field() helper, so every test starts from the same default format and box. The editing test
 * drives a table of Step sequences through onKeyDown, onTextInput and setSelection in order. It
 * then compares the resulting text, caret and selection with the row's expected values.
 */
#include <gtest/gtest.h>

#include <memory>
#include <variant>

#include "openfl/events/Event.h"
#include "openfl/text/StaticText.h"
#include "openfl/text/TextEncoding.h"
#include "openfl/text/TextField.h"

namespace {

using openfl::text::TextField;
using openfl::text::TextFieldType;
using openfl::text::TextFormat;
using openfl::text::TextFormatAlign;

// Every test field gets a 16-pixel black default format before any text. The default is set first
// because it only reaches text set afterwards, as SetTextFormatChangesOnlyItsRangeAndWhatItSets
// shows. Width and height size the field's box rather than scaling it.
std::shared_ptr<TextField> field(double width = 300, double height = 100) {
  auto made = std::make_shared<TextField>();
  made->setDefaultTextFormat(TextFormat("DejaVu Sans", 16, 0x000000));
  made->setWidth(width);
  made->setHeight(height);
  return made;
}

TEST(TextField, PlainTextTakesTheDefaultFormatAndKeepsLineBreaks) {
  auto f = field();
  // All three break forms (CR LF, a lone CR and LF) come back as a single LF. The eight input
  // characters therefore read back as seven, on four lines.
  f->setText("a\r\nb\rc\nd");
  EXPECT_EQ(f->text(), "a\nb\nc\nd");
  EXPECT_EQ(f->length(), 7u);
  EXPECT_EQ(f->numLines(), 4);
  // With no range, getTextFormat reports what the whole text shares. Everything here came from the
  // default, so font, size and alignment are all set.
  TextFormat format = f->getTextFormat();
  EXPECT_EQ(format.font, "DejaVu Sans");
  EXPECT_EQ(format.size, 16);
  EXPECT_EQ(format.align, TextFormatAlign::LEFT);
}

TEST(TextField, HtmlTextFormatsItsCharactersAndReadsBackAsHtml) {
  auto f = field();
  f->setHtmlText(
      "<p align=\"center\"><font face=\"DejaVu Serif\" size=\"20\" color=\"#ff0000\">Red</font> <b>bold</b></p>");
  EXPECT_EQ(f->text(), "Red bold");
  // Indices are characters of the plain text, not of the HTML source: 0 to 3 is "Red" and 4 to 8
  // is "bold".
  EXPECT_EQ(f->getTextFormat(0, 3).color, 0xFF0000u);
  EXPECT_EQ(f->getTextFormat(0, 3).font, "DejaVu Serif");
  EXPECT_EQ(f->getTextFormat(4, 8).bold, true);
  // The bold span keeps the field's default face, so only the attributes a tag names replace the
  // default.
  EXPECT_EQ(f->getTextFormat(4, 8).font, "DejaVu Sans");
  EXPECT_EQ(f->getTextFormat().align, TextFormatAlign::CENTER);
  // The whole text shares no colour: red and black.
  EXPECT_EQ(f->getTextFormat().color, std::nullopt);

  // Feeding htmlText() into a fresh field must give every character the same format, checked index
  // by index. This shows the HTML output keeps everything the parser reads.
  auto copy = field();
  copy->setHtmlText(f->htmlText());
  EXPECT_EQ(copy->text(), f->text());
  for (int i = 0; i < int(f->length()); ++i) EXPECT_EQ(copy->getTextFormat(i), f->getTextFormat(i)) << i;

  // Plain text set afterwards drops the HTML formats.
  f->setText("plain");
  EXPECT_EQ(f->getTextFormat().color, 0x000000u);
}

TEST(TextField, SetTextFormatChangesOnlyItsRangeAndWhatItSets) {
  auto f = field();
  f->setText("abcdef");
  // A fresh TextFormat sets nothing. Applying it with only color set changes color alone, so size
  // 16 from the default survives in 2 to 4, as the size check below confirms.
  TextFormat red;
  red.color = 0xFF0000;
  f->setTextFormat(red, 2, 4);
  TextFormat big;
  big.size = 30;
  f->setTextFormat(big, 5);  // one index: that character
  EXPECT_EQ(f->getTextFormat(0, 2).color, 0x000000u);
  EXPECT_EQ(f->getTextFormat(2, 4).color, 0xFF0000u);
  EXPECT_EQ(f->getTextFormat(2, 4).size, 16);
  // Ranges are half-open: an end of 4 leaves index 4 black.
  EXPECT_EQ(f->getTextFormat(4).color, 0x000000u);
  EXPECT_EQ(f->getTextFormat(5).size, 30);
  // Out-of-range ends are cut to the text.
  f->setTextFormat(red, 4, 99);
  // Indices 4 and 5 are now red too, so 2 to 6 shares red, even though index 5 still has size 30.
  EXPECT_EQ(f->getTextFormat(2, 6).color, 0xFF0000u);
  // The default format is for new text only.
  TextFormat blue;
  blue.color = 0x0000FF;
  f->setDefaultTextFormat(blue);
  EXPECT_EQ(f->getTextFormat(0).color, 0x000000u);
  // The new character takes the blue default, yet it reads size 16 although blue set no size.
  f->appendText("g");
  EXPECT_EQ(f->getTextFormat(6).color, 0x0000FFu);
  EXPECT_EQ(f->getTextFormat(6).size, 16);
}

TEST(TextField, MeasuresFollowTheTextAndTheFieldBox) {
  auto f = field(120, 300);
  f->setText("short");
  double shortWidth = f->textWidth();
  f->setText("a somewhat longer text");
  EXPECT_GT(f->textWidth(), shortWidth);
  EXPECT_EQ(f->numLines(), 1);
  double oneLine = f->textHeight();

  f->setWordWrap(true);
  EXPECT_GT(f->numLines(), 1);
  // The wrapped lines must fit the 120-pixel box less 4 pixels of gutter, with half a pixel of
  // slack.
  EXPECT_LE(f->textWidth(), 120 - 4 + 0.5);
  EXPECT_GT(f->textHeight(), oneLine);

  // A wider box holds it on one line again; the box is the field's, not a scale.
  f->setWidth(1000);
  EXPECT_EQ(f->numLines(), 1);
  EXPECT_EQ(f->scaleX(), 1);
  EXPECT_EQ(f->width(), 1000);
  EXPECT_EQ(f->height(), 300);
  EXPECT_EQ(f->ownBounds().width, 1000);
}

TEST(TextField, TheBoxResizesThroughADisplayObjectToo) {
  auto f = field(120, 300);
  f->setText("a somewhat longer text");
  f->setWordWrap(true);
  // Through a DisplayObject reference, setWidth and setHeight still resize the box and leave the
  // scale at 1, so the wrapped text reflows onto one line.
  openfl::display::DisplayObject& object = *f;
  object.setWidth(1000);
  object.setHeight(40);
  EXPECT_EQ(f->scaleX(), 1);
  EXPECT_EQ(f->scaleY(), 1);
  EXPECT_EQ(object.width(), 1000);
  EXPECT_EQ(object.height(), 40);
  EXPECT_EQ(f->numLines(), 1);
}

TEST(TextField, APasswordShowsOneMarkPerCharacterButKeepsItsText) {
  auto f = field();
  // Wide letters are chosen so that their width differs clearly from that of the four marks.
  f->setText("WWWW");
  double plainWidth = f->textWidth();
  f->setDisplayAsPassword(true);
  EXPECT_EQ(f->text(), "WWWW");
  auto marks = field();
  marks->setText("****");
  // A password field measures exactly like the same number of '*' characters.
  EXPECT_DOUBLE_EQ(f->textWidth(), marks->textWidth());
  EXPECT_NE(f->textWidth(), plainWidth);
  f->setDisplayAsPassword(false);
  // Turning the flag off restores the real text's measure: the marks change layout only, never the
  // stored text.
  EXPECT_DOUBLE_EQ(f->textWidth(), plainWidth);
}

// Editing steps on an input field, and what the field holds after them.
struct Step {
  // Only the fields for the step's kind are read: key, shift and ctrl for Key, text for Type, and
  // begin and end for Select.
  enum Kind { Key, Type, Select } kind;
  unsigned key = 0;
  bool shift = false;
  bool ctrl = false;
  const char* text = "";
  std::size_t begin = 0;
  std::size_t end = 0;
};
// These helpers fill Step by member order, so reordering Step's fields would silently send values
// to the wrong members.
Step key(unsigned code, bool shift = false, bool ctrl = false) { return {Step::Key, code, shift, ctrl}; }
Step type(const char* text) { return {Step::Type, 0, false, false, text}; }
Step select(std::size_t begin, std::size_t end) { return {Step::Select, 0, false, false, "", begin, end}; }

// One editing row holds the start text and multiline mode, the steps, then the expected text,
// caret and selection bounds, all counted in characters.
struct EditCase {
  const char* name;
  const char* start;
  bool multiline;
  std::vector<Step> steps;
  const char* text;
  std::size_t caret;
  std::size_t selectionBegin;
  std::size_t selectionEnd;
};

TEST(TextField, InputFieldsEditWithKeysAndTypedText) {
  using K = TextField::KeyCode;
  // A reversed selection such as (3, 1) reads back as begin 1 and end 3. After shift+RIGHT twice
  // from 1, the caret is at the moving end, 3. In "down and up keep the column", the caret at 1
  // goes down to 5, and typing "|" gives abc\na|bc with the caret at 6. UP then lands on column 2
  // of the first line, index 2. In "home and end", HOME from 4 goes to 3, and after typing ">" END
  // goes to 6.
  const EditCase cases[] = {
      {"type at the end", "ab", false, {select(2, 2), type("cd")}, "abcd", 4, 4, 4},
      {"type in the middle", "ad", false, {select(1, 1), type("bc")}, "abcd", 3, 3, 3},
      {"typing replaces the selection", "abcd", false, {select(1, 3), type("X")}, "aXd", 2, 2, 2},
      {"backspace", "abc", false, {select(3, 3), key(K::BACKSPACE)}, "ab", 2, 2, 2},
      {"backspace at the start", "abc", false, {select(0, 0), key(K::BACKSPACE)}, "abc", 0, 0, 0},
      {"delete", "abc", false, {select(0, 0), key(K::DELETE)}, "bc", 0, 0, 0},
      {"delete at the end", "abc", false, {select(3, 3), key(K::DELETE)}, "abc", 3, 3, 3},
      {"backspace removes the selection", "abcd", false, {select(3, 1), key(K::BACKSPACE)}, "ad", 1, 1, 1},
      {"arrows move and stop at the ends",
       "ab",
       false,
       {select(0, 0), key(K::LEFT), key(K::RIGHT), key(K::RIGHT), key(K::RIGHT)},
       "ab",
       2,
       2,
       2},
      {"shift+arrows select", "abcd", false, {select(1, 1), key(K::RIGHT, true), key(K::RIGHT, true)}, "abcd", 3, 1, 3},
      {"an arrow collapses a selection", "abcd", false, {select(1, 3), key(K::LEFT)}, "abcd", 1, 1, 1},
      {"home and end",
       "ab\ncd",
       true,
       {select(4, 4), key(K::HOME), type(">"), key(K::END), type("<")},
       "ab\n>cd<",
       7,
       7,
       7},
      {"ctrl+A selects all", "abc", false, {key(K::A, false, true), type("z")}, "z", 1, 1, 1},
      {"enter breaks a multiline field", "ab", true, {select(1, 1), key(K::ENTER)}, "a\nb", 2, 2, 2},
      {"enter is not taken by a single line", "ab", false, {select(1, 1), key(K::ENTER)}, "ab", 1, 1, 1},
      {"typed breaks leave a single line", "", false, {type("a\nb\r\nc")}, "abc", 3, 3, 3},
      {"typed breaks stay in a multiline field", "", true, {type("a\r\nb")}, "a\nb", 3, 3, 3},
      {"down and up keep the column",
       "abc\nabc",
       true,
       {select(1, 1), key(K::DOWN), type("|"), key(K::UP)},
       "abc\na|bc",
       2,
       2,
       2},
      {"up on the first line stays", "abc", true, {select(2, 2), key(K::UP)}, "abc", 2, 2, 2},
      {"characters beyond ASCII count as one", "caf\xC3\xA9", false, {select(4, 4), key(K::BACKSPACE)}, "caf", 3, 3, 3},
  };
  // A fresh input field for each case stops one row's caret and selection from leaking into the
  // next.
  for (const auto& c : cases) {
    auto f = field();
    f->setType(TextFieldType::INPUT);
    f->setMultiline(c.multiline);
    f->setText(c.start);
    for (const auto& step : c.steps) {
      // Shift and ctrl travel with each key, so ctrl+A and shift+arrows go through the same call
      // as plain keys.
      if (step.kind == Step::Key) f->onKeyDown(step.key, step.shift, step.ctrl);
      if (step.kind == Step::Type) f->onTextInput(step.text);
      if (step.kind == Step::Select) f->setSelection(step.begin, step.end);
    }
    // The row name goes into each failure message so a broken case can be found.
    EXPECT_EQ(f->text(), c.text) << c.name;
    EXPECT_EQ(f->caretIndex(), c.caret) << c.name;
    EXPECT_EQ(f->selectionBeginIndex(), c.selectionBegin) << c.name;
    EXPECT_EQ(f->selectionEndIndex(), c.selectionEnd) << c.name;
  }
}

TEST(TextField, UserEditsSendChangeAndOnlyInputFieldsTakeThem) {
  auto f = field();
  f->setText("ab");
  int changes = 0;
  f->addEventListener("change", [&](openfl::events::Event&) { ++changes; });
  // A field not yet set to INPUT returns false for typed text and keys and leaves its text
  // unchanged.
  EXPECT_FALSE(f->onTextInput("x"));
  EXPECT_FALSE(f->onKeyDown(TextField::BACKSPACE));
  EXPECT_EQ(f->text(), "ab");

  f->setType(TextFieldType::INPUT);
  f->setSelection(2, 2);
  EXPECT_TRUE(f->onTextInput("c"));
  EXPECT_TRUE(f->onKeyDown(TextField::BACKSPACE));
  // An arrow is handled (true) but sends no change, so a typed character, a backspace and an arrow
  // make two changes.
  EXPECT_TRUE(f->onKeyDown(TextField::LEFT));
  EXPECT_EQ(changes, 2);
  // Code setting text is no user change.
  f->setText("new");
  EXPECT_EQ(changes, 2);
}

TEST(TextField, TheCaretShowsWhereTheTextIsEdited) {
  auto f = field();
  f->setType(TextFieldType::INPUT);
  f->setText("abc");
  f->setSelection(0, 0);
  // The caret at index 0 is the reference. At index 3 of one line it sits one text width further
  // right, and a text offset of 10 moves it 10 more.
  double start = f->caretBounds().x;
  f->setSelection(3, 3);
  EXPECT_GT(f->caretBounds().x, start);
  EXPECT_NEAR(f->caretBounds().x, start + f->textWidth(), 0.01);
  EXPECT_GT(f->caretBounds().height, 0);
  f->setTextOffset(10, 0);
  EXPECT_NEAR(f->caretBounds().x, start + 10 + f->textWidth(), 0.01);
}

TEST(TextField, StaticTextKeepsItsDrawingAndText) {
  // StaticText takes ready-drawn glyph graphics and a string. Its bounds and hits come from the
  // drawing, a 10 by 12 rectangle at (2, 3), so (5, 5) hits and (0, 0) misses.
  openfl::display::Graphics glyphs;
  glyphs.beginFill(0x000000, 1);
  glyphs.drawRect(2, 3, 10, 12);
  glyphs.endFill();
  openfl::text::StaticText text(glyphs, "Hi");
  EXPECT_EQ(text.text(), "Hi");
  auto bounds = text.ownBounds();
  EXPECT_EQ(bounds.x, 2);
  EXPECT_EQ(bounds.height, 12);
  EXPECT_TRUE(text.hitTestOwn(5, 5, true));
  EXPECT_FALSE(text.hitTestOwn(0, 0, true));
}

}  // namespace
