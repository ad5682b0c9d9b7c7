/*
 * Turns the text-field HTML subset into UTF-32 text with format runs, and writes text and runs
 * back out as HTML. parse walks the input once, keeping a stack of open tags each paired with the
 * format it set; characters are counted as unformatted until the stack changes, then appended as
 * one run with the innermost format. parseTag splits a tag into name and attributes, decodeEntity
 * handles entities in text and attribute values, and opened derives each tag's format from the one
 * around it. write emits one <P> per newline-separated line and one <FONT> per run piece within
 * it.
 */
#include "openfl/text/HtmlText.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>

#include "openfl/text/TextEncoding.h"
#include "runtime/TextScan.h"

namespace openfl::text {

namespace {

// The cast to unsigned char keeps bytes above 0x7F from reaching std::tolower as negative values.
std::string lower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  return out;
}

// Only ASCII space, tab, LF and CR count; U+00A0 does not.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// One tag between '<' and '>': its lower-case name, whether it closes, and its
// attributes with lower-case names and entity-decoded values.
struct Tag {
  std::string name;
  bool closing = false;
  std::vector<std::pair<std::string, std::string>> attributes;

  // Returns the first attribute with that key, so a repeated attribute uses its first value.
  const std::string* attribute(std::string_view key) const {
    for (const auto& [name, value] : attributes)
      if (name == key) return &value;
    return nullptr;
  }
};

// Decodes the entity starting at `text[at]` == '&'; moves `at` past it. An entity it
// does not know stays as written.
std::u32string decodeEntity(std::string_view text, std::size_t& at) {
  // A ';' more than 10 bytes ahead is not taken as this entity's end, so a lone '&' does not
  // swallow text up to a distant semicolon. For "&amp;" at 0 the semicolon is at 4 and the name is
  // "amp".
  std::size_t semicolon = text.find(';', at);
  if (semicolon == std::string_view::npos || semicolon - at > 10) {
    ++at;
    return U"&";
  }
  std::string_view name = text.substr(at + 1, semicolon - at - 1);
  char32_t c = 0;
  if (name == "lt")
    c = U'<';
  else if (name == "gt")
    c = U'>';
  else if (name == "amp")
    c = U'&';
  else if (name == "quot")
    c = U'"';
  else if (name == "apos")
    c = U'\'';
  else if (name == "nbsp")
    c = U'\u00A0';
  else if (name.size() > 1 && name[0] == '#') {
    // "#x41" is read as hex 41 and "#65" as decimal 65, both U+0041.
    bool hex = name[1] == 'x' || name[1] == 'X';
    std::string_view digits = name.substr(hex ? 2 : 1);
    std::uint32_t value = 0;
    auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, hex ? 16 : 10);
    // No code for NUL, surrogates or past U+10FFFF: those stay as written.
    if (error == std::errc() && end == digits.data() + digits.size() && !digits.empty() && value != 0 &&
        value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF))
      c = char32_t(value);
  }
  // An unknown or rejected name yields just '&' and moves one byte, so the rest is read again as
  // plain text: "&foo;" stays "&foo;".
  if (c == 0) {
    ++at;
    return U"&";
  }
  at = semicolon + 1;
  return std::u32string(1, c);
}

// Text between entities goes through UTF-32 so the result can be re-encoded as one UTF-8 string.
std::string decodeAttribute(std::string_view value) {
  std::u32string out;
  for (std::size_t i = 0; i < value.size();) {
    if (value[i] == '&') {
      out += decodeEntity(value, i);
    } else {
      std::size_t next = value.find('&', i);
      if (next == std::string_view::npos) next = value.size();
      out += decodeUtf8(value.substr(i, next - i));
      i = next;
    }
  }
  return encodeUtf8(out);
}

// Reads an optional leading '/', a name up to whitespace or '/', then key[=value] pairs; a '/'
// between attributes is skipped, so "br/" names "br".
Tag parseTag(std::string_view inside) {
  Tag tag;
  std::size_t i = 0;
  while (i < inside.size() && isSpace(inside[i])) ++i;
  if (i < inside.size() && inside[i] == '/') {
    tag.closing = true;
    ++i;
  }
  std::size_t nameStart = i;
  while (i < inside.size() && !isSpace(inside[i]) && inside[i] != '/') ++i;
  tag.name = lower(inside.substr(nameStart, i - nameStart));
  // Every pass moves i forward: a character that is not whitespace or '/' either starts a key or
  // is '=', which the value step consumes.
  while (i < inside.size()) {
    while (i < inside.size() && (isSpace(inside[i]) || inside[i] == '/')) ++i;
    std::size_t keyStart = i;
    while (i < inside.size() && !isSpace(inside[i]) && inside[i] != '=' && inside[i] != '/') ++i;
    std::string key = lower(inside.substr(keyStart, i - keyStart));
    while (i < inside.size() && isSpace(inside[i])) ++i;
    std::string value;
    if (i < inside.size() && inside[i] == '=') {
      ++i;
      while (i < inside.size() && isSpace(inside[i])) ++i;
      // An unclosed quote runs to the end of the tag; the min keeps i within the tag.
      if (i < inside.size() && (inside[i] == '"' || inside[i] == '\'')) {
        char quote = inside[i++];
        std::size_t close = inside.find(quote, i);
        if (close == std::string_view::npos) close = inside.size();
        value = decodeAttribute(inside.substr(i, close - i));
        i = std::min(inside.size(), close + 1);
      } else {
        // An unquoted value runs to the next whitespace, taking any '/' with it: size=3/ gives
        // "3/", which numberOf then rejects.
        std::size_t valueStart = i;
        while (i < inside.size() && !isSpace(inside[i])) ++i;
        value = decodeAttribute(inside.substr(valueStart, i - valueStart));
      }
    }
    // An attribute without '=' keeps an empty value; an empty key, as from a lone '=', is dropped.
    if (!key.empty()) tag.attributes.emplace_back(std::move(key), std::move(value));
  }
  return tag;
}

// The whole string must be one finite number; a leading '+' is skipped before from_chars. "+2"
// gives 2, "2px" gives nothing.
std::optional<double> numberOf(const std::string& text) {
  double value = 0;
  const char* begin = text.data();
  if (!text.empty() && text[0] == '+') ++begin;
  auto [end, error] = std::from_chars(begin, text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

// Accepts "#RRGGBB", "0xRRGGBB" or bare hex, keeping the low 24 bits: "#FF00FF00" gives 0x00FF00.
// More than eight digits overflow and give nothing.
std::optional<std::uint32_t> colorOf(std::string text) {
  if (!text.empty() && text[0] == '#')
    text.erase(0, 1);
  else if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X'))
    text.erase(0, 2);
  std::uint32_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, 16);
  if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  return value & 0xFFFFFF;
}

// The format `tag` opens, over `current`.
TextFormat opened(const Tag& tag, const TextFormat& current) {
  // Starting from a copy of the surrounding format makes every attribute the tag does not set
  // inherit.
  TextFormat format = current;
  if (tag.name == "b") format.bold = true;
  if (tag.name == "i") format.italic = true;
  if (tag.name == "u") format.underline = true;
  if (tag.name == "p") {
    // An unknown align name leaves the inherited alignment.
    if (auto* align = tag.attribute("align"))
      if (auto value = textFormatAlignFromName(lower(*align))) format.align = value;
  }
  if (tag.name == "font") {
    if (auto* face = tag.attribute("face")) format.font = *face;
    if (auto* size = tag.attribute("size")) {
      // "+n" and "-n" are relative to the size around the tag.
      if (auto value = numberOf(*size)) {
        bool relative = !size->empty() && ((*size)[0] == '+' || (*size)[0] == '-');
        // Inside size 12, size="+2" gives 14 and "-2" gives 10; with no size around, "+2" gives 2.
        format.size = relative ? current.size.value_or(0) + *value : *value;
      }
    }
    if (auto* color = tag.attribute("color"))
      if (auto value = colorOf(*color)) format.color = value;
  }
  if (tag.name == "textformat") {
    // An attribute that is missing or not a number leaves the inherited value.
    auto set = [&](const char* key, std::optional<double>& target) {
      if (auto* text = tag.attribute(key))
        if (auto value = numberOf(*text)) target = value;
    };
    set("leftmargin", format.leftMargin);
    set("rightmargin", format.rightMargin);
    set("indent", format.indent);
    set("leading", format.leading);
  }
  return format;
}

}  // namespace

HtmlText::Parsed HtmlText::parse(std::string_view html, const TextFormat& base) {
  Parsed parsed;
  struct Open {
    std::string name;
    TextFormat format;
  };
  // The bottom entry holds base under an empty name; closing-tag searches stop above it, so it is
  // never popped.
  std::vector<Open> stack{{"", base}};
  bool breakPending = false;  // a closed paragraph breaks before whatever text follows
  // Characters put since the open tags last changed: they take the innermost format
  // as one run once the tags change or the text ends.
  std::size_t unformatted = 0;
  // Must run before every push or pop, or the pending characters would take the new top's format.
  auto formatPut = [&] {
    parsed.formats.append(unformatted, stack.back().format);
    unformatted = 0;
  };
  // Bypasses breakPending; a <p> uses it to write its own line break.
  auto put = [&](char32_t c) {
    parsed.text.push_back(c);
    ++unformatted;
  };
  // A break left by </p> lands only when text follows, so a trailing </p> adds no newline.
  auto emit = [&](char32_t c) {
    if (breakPending) {
      breakPending = false;
      put(U'\n');
    }
    put(c);
  };

  std::size_t i = 0;
  while (i < html.size()) {
    char c = html[i];
    if (c == '<') {
      std::size_t close = html.find('>', i);
      if (close == std::string_view::npos) {
        // No end to the tag: the rest is text.
        for (char32_t k : decodeUtf8(html.substr(i))) emit(k);
        break;
      }
      std::string_view inside = html.substr(i + 1, close - i - 1);
      i = close + 1;
      if (inside.starts_with("!")) continue;  // comments and declarations
      Tag tag = parseTag(inside);
      // Checked before the closing test, so <br> and </br> both break the line.
      if (tag.name == "br") {
        emit(U'\n');
        continue;
      }
      if (tag.closing) {
        // Searches from the innermost tag. Closing an outer tag also pops every tag opened inside
        // it: in "<b><i>x</b>y", "y" takes the base format. An unmatched closing tag changes no
        // format.
        auto open = std::find_if(stack.rbegin(), stack.rend() - 1, [&](const Open& o) { return o.name == tag.name; });
        if (open != stack.rend() - 1) {
          formatPut();
          // prev(open.base()) is the forward iterator at the matched entry, so it and everything
          // above it go.
          stack.erase(std::prev(open.base()), stack.end());
        }
        // Set even when no <p> was open.
        if (tag.name == "p") breakPending = true;
        continue;
      }
      // Self-closing tags push nothing, so <font .../> changes no format, though <p/> still starts
      // a new line.
      bool selfClosing = inside.ends_with("/");
      // A paragraph starts on a line of its own, closed or not the one before.
      bool lineOpen = !parsed.text.empty() && parsed.text.back() != U'\n';
      // In "<p>a</p><p>b</p>", the second <p> finds breakPending set, writes one '\n' and clears
      // it, giving "a\nb". A <p> at the very start adds nothing.
      if (tag.name == "p" && (breakPending || lineOpen)) {
        breakPending = false;
        put(U'\n');
      }
      if (!selfClosing) {
        formatPut();
        stack.push_back({tag.name, opened(tag, stack.back().format)});
      }
      continue;
    }
    if (c == '&') {
      // decodeEntity moves i past the entity itself.
      for (char32_t k : decodeEntity(html, i)) emit(k);
      continue;
    }
    // Plain text runs up to the next '<' or '&'.
    std::size_t next = html.find_first_of("<&", i);
    if (next == std::string_view::npos) next = html.size();
    std::u32string run = decodeUtf8(html.substr(i, next - i));
    for (std::size_t k = 0; k < run.size(); ++k) {
      // Line ends in the source break lines as in plain text; "\r\n" is one break.
      if (run[k] == U'\r') {
        // The '\r' is dropped here and the '\n' after it makes the one break.
        if (k + 1 < run.size() && run[k + 1] == U'\n') continue;
        emit(U'\n');
        continue;
      }
      emit(run[k]);
    }
    i = next;
  }
  // Gives the trailing characters their run, so every character put is counted into a run.
  formatPut();
  return parsed;
}

namespace {

// Single quotes pass through unescaped; every attribute is written in double quotes.
std::string escape(std::u32string_view text) {
  std::string out;
  for (char32_t c : text) {
    switch (c) {
      case U'<':
        out += "&lt;";
        break;
      case U'>':
        out += "&gt;";
        break;
      case U'&':
        out += "&amp;";
        break;
      case U'"':
        out += "&quot;";
        break;
      default:
        runtime::detail::appendUtf8(out, c);
    }
  }
  return out;
}

// %g keeps six significant digits: 12 gives "12", 12.5 gives "12.5", 1234567 gives "1.23457e+06".
std::string numberText(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%g", value);
  return buffer;
}

}  // namespace

std::string HtmlText::write(std::u32string_view text, const TextFormatRuns& formats) {
  std::string out;
  std::size_t begin = 0;
  TextFormat none;
  while (true) {
    std::size_t end = text.find(U'\n', begin);
    if (end == std::u32string_view::npos) end = text.size();
    // A paragraph's alignment comes from its first character's format; a paragraph past the
    // formats' end uses none, which writes LEFT.
    const TextFormat& first = begin < formats.size() ? formats[begin] : none;
    out += "<P ALIGN=\"";
    out += nameOf(first.align.value_or(TextFormatAlign::LEFT));
    out += "\">";
    auto& runs = formats.runs();
    // With runs ordered by end and ends exclusive, this finds the run holding character begin: for
    // runs ending at 5 and 9, begin 5 finds the second.
    auto run = std::upper_bound(runs.begin(), runs.end(), begin,
                                [](std::size_t at, const TextFormatRange& r) { return at < r.end; });
    for (std::size_t from = begin; from < end;) {
      // Characters past the formats' end (none in a field) take no format.
      bool formatted = run != runs.end();
      // Each piece ends at the paragraph end or the run end, whichever is first, so a run spanning
      // a newline is written once in each paragraph.
      std::size_t to = formatted ? std::min(end, run->end) : end;
      const TextFormat& format = formatted ? run->format : none;
      out += "<FONT";
      if (format.font) out += " FACE=\"" + escape(decodeUtf8(*format.font)) + "\"";
      if (format.size) out += " SIZE=\"" + numberText(*format.size) + "\"";
      if (format.color) {
        char color[16];
        // Masking to 24 bits keeps the colour to six hex digits.
        std::snprintf(color, sizeof color, "#%06X", unsigned(*format.color & 0xFFFFFF));
        out += " COLOR=\"";
        out += color;
        out += "\"";
      }
      out += ">";
      std::string inner = escape(text.substr(from, to - from));
      // Wrapping innermost first gives <B><I><U>text</U></I></B>.
      if (format.underline.value_or(false)) inner = "<U>" + inner + "</U>";
      if (format.italic.value_or(false)) inner = "<I>" + inner + "</I>";
      if (format.bold.value_or(false)) inner = "<B>" + inner + "</B>";
      out += inner + "</FONT>";
      from = to;
      // The run advances only once used up; a run cut by a paragraph end carries into the next
      // paragraph.
      if (formatted && to == run->end) ++run;
    }
    out += "</P>";
    // Text ending in a newline gets a final empty <P>, and empty text gives one empty <P>.
    if (end == text.size()) break;
    begin = end + 1;
  }
  return out;
}

}  // namespace openfl::text
