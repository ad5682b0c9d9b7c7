/*
 * Tests the UTF-8 helpers and the HTML text parser and writer. encodeUtf8 and decodeUtf8 convert
 * between UTF-32 and UTF-8. HtmlText::parse takes markup and a base TextFormat and yields UTF-32
 * text with one format per character. HtmlText::write turns that pair back into markup, and the
 * last test parses that markup again.
 */
#include <gtest/gtest.h>

#include "openfl/text/HtmlText.h"
#include "openfl/text/TextEncoding.h"

namespace {

using openfl::text::decodeUtf8;
using openfl::text::encodeUtf8;
using openfl::text::HtmlText;
using openfl::text::TextFormat;
using openfl::text::TextFormatAlign;

// Parses with a default base format and returns the text as UTF-8 so it can be compared with plain
// literals.
std::string textOf(std::string_view html) { return encodeUtf8(HtmlText::parse(html, {}).text); }

// Each length of UTF-8 at its edges; code points without a UTF-8 form become U+FFFD.
TEST(TextEncoding, CharactersEncodeAtEveryLengthAndUnencodableOnesBecomeReplacements) {
  struct Case {
    char32_t code;
    std::string_view utf8;
  };
  const Case cases[] = {
      {U'\x7F', "\x7F"},
      {U'\x80', "\xC2\x80"},
      {U'\u07FF', "\xDF\xBF"},
      {U'\u0800', "\xE0\xA0\x80"},
      {U'\uFFFF', "\xEF\xBF\xBF"},
      {U'\U00010000', "\xF0\x90\x80\x80"},
      {U'\U0010FFFF', "\xF4\x8F\xBF\xBF"},
      {char32_t(0xD800), "\xEF\xBF\xBD"},
      {char32_t(0xDFFF), "\xEF\xBF\xBD"},
      {char32_t(0x110000), "\xEF\xBF\xBD"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(encodeUtf8(std::u32string(1, c.code)), c.utf8) << std::hex << std::uint32_t(c.code);
    // Replacement outputs are not decoded, since decoding them gives U+FFFD rather than the code
    // point that went in.
    if (c.utf8 != "\xEF\xBF\xBD") EXPECT_EQ(decodeUtf8(c.utf8), std::u32string(1, c.code));
  }
}

TEST(HtmlText, TextComesOutWithoutTagsAndWithEntitiesDecoded) {
  struct Case {
    const char* html;
    const char* text;
  };
  // Paragraphs are joined by a single newline, with none after the last, and an empty paragraph
  // still yields its line. Unknown or unrepresentable entities stay as written, CR and CRLF become
  // LF, and a lone '<' that starts no tag is kept as text.
  const Case cases[] = {
      {"plain", "plain"},
      {"<p align=\"left\"><font face=\"Arial\" size=\"12\">Hello</font></p>", "Hello"},
      {"<P ALIGN=\"CENTER\"><FONT FACE=\"Arial\">A</FONT></P><P>B</P>", "A\nB"},
      {"<p>one</p><p>two</p><p>three</p>", "one\ntwo\nthree"},
      {"<p>closed</p>", "closed"},
      {"<p>para</p>tail", "para\ntail"},
      {"<p></p><p>x</p>", "\nx"},
      {"<p>unclosed<p>next", "unclosed\nnext"},
      {"line<br><p>after a break</p>", "line\nafter a break"},
      {"a<br>b<br/>c<BR />d", "a\nb\nc\nd"},
      {"<b>bo</b><i>it</i><u>un</u>", "boitun"},
      {"&lt;tag&gt; &amp; &quot;q&quot; &apos;a&apos;", "<tag> & \"q\" 'a'"},
      {"&#65;&#x42;&#X43;", "ABC"},
      {"a&nbsp;b", "a\u00A0b"},
      {"&unknown; &amp &#xD800; &#0;", "&unknown; &amp &#xD800; &#0;"},
      {"r\r\nn\rm", "r\nn\nm"},
      {"<unknown attr=1>kept</unknown>", "kept"},
      {"<!-- note -->x", "x"},
      {"a < b", "a < b"},
      {"caf\xC3\xA9 \xE2\x82\xAC", "caf\xC3\xA9 \xE2\x82\xAC"},
  };
  for (const auto& c : cases) EXPECT_EQ(textOf(c.html), c.text) << c.html;
}

TEST(HtmlText, TagsFormatTheCharactersInsideThem) {
  TextFormat base("DejaVu Sans", 10, 0x111111);
  auto parsed = HtmlText::parse(
      "<P ALIGN=\"right\"><FONT FACE=\"Serif\" SIZE=\"20\" COLOR=\"#FF0000\">r<b>b<i>bi</i></b></FONT>"
      "<font size=\"+4\">p</font><u>u</u></P>",
      base);
  ASSERT_EQ(encodeUtf8(parsed.text), "rbbipu");
  ASSERT_EQ(parsed.formats.size(), 6u);
  // Formats follow the characters: r is 0, b is 1, the bold-italic "bi" is 2 and 3, p is 4 and u
  // is 5.
  const auto& r = parsed.formats[0];
  EXPECT_EQ(r.font, "Serif");
  EXPECT_EQ(r.size, 20);
  EXPECT_EQ(r.color, 0xFF0000u);
  EXPECT_EQ(r.align, TextFormatAlign::RIGHT);
  // Attributes no tag sets stay nullopt rather than false.
  EXPECT_EQ(r.bold, std::nullopt);
  EXPECT_EQ(parsed.formats[1].bold, true);
  EXPECT_EQ(parsed.formats[1].italic, std::nullopt);
  EXPECT_EQ(parsed.formats[2].italic, true);
  EXPECT_EQ(parsed.formats[2].color, 0xFF0000u);
  // Outside the font tag the base returns; a relative size counts from it.
  const auto& p = parsed.formats[4];
  EXPECT_EQ(p.font, "DejaVu Sans");
  // "+4" is added to the base size of 10.
  EXPECT_EQ(p.size, 14);
  EXPECT_EQ(p.color, 0x111111u);
  EXPECT_EQ(p.align, TextFormatAlign::RIGHT);
  EXPECT_EQ(parsed.formats[5].underline, true);
}

TEST(HtmlText, MismatchedClosingTagsDoNotLeakOrDropFormats) {
  // x is bold, y is bold and italic, z and w have neither, and the stray </u> changes nothing.
  auto parsed = HtmlText::parse("<b>x<i>y</b>z</i>w</u>", {});
  ASSERT_EQ(encodeUtf8(parsed.text), "xyzw");
  EXPECT_EQ(parsed.formats[1].italic, true);
  // </b> closes the italic opened inside it too.
  EXPECT_EQ(parsed.formats[2].bold, std::nullopt);
  EXPECT_EQ(parsed.formats[2].italic, std::nullopt);
}

TEST(HtmlText, TextFormatTagSetsParagraphSpacing) {
  auto parsed = HtmlText::parse("<TEXTFORMAT LEFTMARGIN=\"5\" INDENT=\"3\" LEADING=\"2\"><P>x</P></TEXTFORMAT>", {});
  ASSERT_EQ(parsed.formats.size(), 1u);
  EXPECT_EQ(parsed.formats[0].leftMargin, 5);
  EXPECT_EQ(parsed.formats[0].indent, 3);
  EXPECT_EQ(parsed.formats[0].leading, 2);
  // Attributes the tag does not name stay unset.
  EXPECT_EQ(parsed.formats[0].rightMargin, std::nullopt);
}

TEST(HtmlText, WrittenHtmlReadsBackToTheSameTextAndFormats) {
  TextFormat base("DejaVu Sans", 12, 0x000000, false, false, false, TextFormatAlign::LEFT);
  const char* html =
      "<p align=\"center\">a &lt;b&gt; <b>bold</b></p><p><font color=\"#00ff00\" size=\"20\">g</font></p>";
  auto parsed = HtmlText::parse(html, base);
  // Writing the parsed text and formats and parsing the result must give the same text and the
  // same per-character formats.
  std::string written = HtmlText::write(parsed.text, parsed.formats);
  auto again = HtmlText::parse(written, base);
  EXPECT_EQ(again.text, parsed.text) << written;
  EXPECT_EQ(again.formats, parsed.formats) << written;
}

}  // namespace
