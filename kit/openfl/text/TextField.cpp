/*
 * Keeps a field's characters as UTF-32 beside a run list of their formats, and routes every text
 * change through code that clamps indexes, moves the caret and calls invalidate. invalidate marks
 * the layout stale and issues a new version. layout() then rebuilds TextLayout only on its next
 * read, borrowing characters_ unless the field shows a password. Scroll, caret and key handling
 * read lines from that layout on demand, so they lay out only as far as they need. Changes to the
 * caret, selection or type only signal the display revision and leave the layout and version
 * alone.
 */
#include "openfl/text/TextField.h"

#include <algorithm>
#include <atomic>

#include "openfl/events/Event.h"
#include "openfl/text/HtmlText.h"
#include "openfl/text/TextEncoding.h"
#include "runtime/Error.h"

namespace openfl::text {

namespace {

// "\r\n" and "\r" break lines as '\n' does; folded in place.
std::u32string withLineBreaks(std::u32string characters) {
  // Example: U"a\r\nb\rc" drops the '\r' before '\n' and turns the lone '\r' into '\n', giving
  // U"a\nb\nc". A text with no '\r' is returned as it came.
  std::size_t from = characters.find(U'\r');
  if (from == std::u32string::npos) return characters;
  std::size_t to = from;
  for (; from < characters.size(); ++from) {
    if (characters[from] != U'\r') {
      // to starts at from and grows at most once per step, so it stays at or behind from, and
      // writing in place never overwrites a character not yet read.
      characters[to++] = characters[from];
    } else if (from + 1 >= characters.size() || characters[from + 1] != U'\n') {
      characters[to++] = U'\n';
    }
  }
  // Each "\r\n" pair shortens the text by one, so everything past `to` is left over and is cut.
  characters.resize(to);
  return characters;
}

constexpr char32_t kPasswordCharacter = U'*';

}  // namespace

TextField::TextField() = default;
TextField::~TextField() = default;

std::string TextField::text() const { return encodeUtf8(characters_); }

// Line breaks are folded before formats_ is sized, so formats_ holds one format per stored
// character; the caret keeps its index, clamped to the new length, and the selection collapses
// onto it.
void TextField::setText(std::string_view text) {
  characters_ = withLineBreaks(decodeUtf8(text));
  formats_.assign(characters_.size(), defaultTextFormat_);
  caret_ = anchor_ = std::min(caret_, characters_.size());
  invalidate();
}

std::string TextField::htmlText() const { return HtmlText::write(characters_, formats_); }

// Unlike setText, no line-break folding is applied to the parsed text; the caret is clamped as in
// setText.
void TextField::setHtmlText(std::string_view html) {
  auto parsed = HtmlText::parse(html, defaultTextFormat_);
  characters_ = std::move(parsed.text);
  formats_ = std::move(parsed.formats);
  caret_ = anchor_ = std::min(caret_, characters_.size());
  invalidate();
}

// replace moves the caret to the end of the added text; saving and restoring caret and anchor
// keeps the selection where it was, since appending shifts no index before the old end.
void TextField::appendText(std::string_view text) {
  std::size_t caret = caret_;
  std::size_t anchor = anchor_;
  replaceText(characters_.size(), characters_.size(), text);
  caret_ = caret;
  anchor_ = anchor;
}

// replace clamps the indexes; the new characters take the default format whatever the replaced
// ones had, and the caret ends after them.
void TextField::replaceText(std::size_t beginIndex, std::size_t endIndex, std::string_view text) {
  replace(beginIndex, endIndex, withLineBreaks(decodeUtf8(text)), defaultTextFormat_);
}

void TextField::setDefaultTextFormat(const TextFormat& format) {
  defaultTextFormat_.apply(format);
  // The default format is the paragraphs' base format: the layout changes with it.
  invalidate();
}

void TextField::setTextFormat(const TextFormat& format, int beginIndex, int endIndex) {
  std::size_t begin = beginIndex < 0 ? 0 : std::size_t(beginIndex);
  std::size_t end = endIndex < 0 ? (beginIndex < 0 ? characters_.size() : begin + 1) : std::size_t(endIndex);
  formats_.apply(begin, end, format);
  invalidate();
}

// The end is clipped here so that an empty or out-of-range range reads the default format and
// never reaches formats_.shared, which needs begin < end <= size().
TextFormat TextField::getTextFormat(int beginIndex, int endIndex) const {
  std::size_t begin = beginIndex < 0 ? 0 : std::size_t(beginIndex);
  std::size_t end = endIndex < 0 ? (beginIndex < 0 ? characters_.size() : begin + 1) : std::size_t(endIndex);
  end = std::min(end, characters_.size());
  if (begin >= end) return defaultTextFormat_;
  return formats_.shared(begin, end);
}

// The width given is in scaled units; dividing by scaleX stores the unscaled box, so width()
// returns the same value. Example: scaleX 2 and width 300 store 150. A zero scale counts as 1, and
// a negative width becomes 0.
void TextField::setWidth(double width) {
  fieldWidth_ = std::max(0.0, width / (scaleX() == 0 ? 1 : scaleX()));
  invalidate();
}

void TextField::setHeight(double height) {
  fieldHeight_ = std::max(0.0, height / (scaleY() == 0 ? 1 : scaleY()));
  invalidate();
}

void TextField::setTextOffset(double x, double y) {
  textOffset_ = {x, y};
  invalidate();
}

void TextField::setMultiline(bool multiline) {
  multiline_ = multiline;
  invalidate();
}

void TextField::setWordWrap(bool wordWrap) {
  wordWrap_ = wordWrap;
  invalidate();
}

void TextField::setDisplayAsPassword(bool password) {
  displayAsPassword_ = password;
  invalidate();
}

const TextLayout& TextField::layout() const {
  // A layout that is not stale is returned as it stands, possibly still only partly laid out.
  if (!layoutStale_) return layout_;
  TextLayout::Frame frame{fieldWidth_, fieldHeight_, textOffset_.x, textOffset_.y, wordWrap_};
  if (displayAsPassword_) {
    // A password shows one mark per character; its line breaks stay breaks.
    std::u32string shown = characters_;
    for (auto& c : shown)
      if (c != U'\n') c = kPasswordCharacter;
    // update keeps its own copy of the masked text, so `shown` need not outlive this call, unlike
    // the borrowed characters_ below.
    layout_.update(shown, defaultTextFormat_, formats_.runs(), frame);
  } else {
    // Every change to the characters marks the layout stale, so it is laid out
    // again before it is read: it may borrow them.
    layout_.updateBorrowed(characters_, defaultTextFormat_, formats_.runs(), frame);
  }
  layoutStale_ = false;
  return layout_;
}

namespace {
// One counter for all fields, so no two changes get the same version; the atomic increment keeps
// the values distinct across threads.
std::atomic<std::uint64_t> lastVersion{0};
}  // namespace

// Every change to what is laid out comes here: the layout is rebuilt on its next read, and
// renderers see a new version.
void TextField::invalidate() {
  layoutStale_ = true;
  shownChanged();
}

// setScrollV calls this alone, because scrolling changes which lines show but not the lines
// themselves.
void TextField::shownChanged() {
  version_ = ++lastVersion;
  display::DisplayRevision::changed();
}

std::string TextField::getLineText(int lineIndex) const {
  if (lineIndex < 0 || !layout().hasLine(std::size_t(lineIndex)))
    throw runtime::Error("The supplied index is out of bounds.");
  TextLayout::Line line = layout().line(std::size_t(lineIndex));
  return encodeUtf8(std::u32string_view(characters_).substr(line.begin, line.end - line.begin));
}

double TextField::lineSpace() const { return fieldHeight_ - 2 * TextLayout::gutter; }

int TextField::scrollV() const {
  // A top line of 1 or less needs no layout at all.
  if (scrollV_ <= 1) return 1;
  const TextLayout& laidOut = layout();
  // The lines from the one asked for on fill more than the field: the field scrolls
  // there. Only as many lines as that takes are laid out.
  const std::size_t first = std::size_t(scrollV_ - 1);
  // When the asked line does not exist, the loop is skipped and the clamp to maxScrollV below
  // applies.
  if (laidOut.hasLine(first)) {
    const double top = laidOut.line(first).top;
    for (std::size_t i = first; laidOut.hasLine(i); ++i) {
      TextLayout::Line line = laidOut.line(i);
      if (line.top + line.height() - top > lineSpace()) return scrollV_;
    }
  }
  return std::min(scrollV_, maxScrollV());
}

// Values below 1 become 1. The asked value is stored unclamped, so a text that grows later can
// reach it, and scrollV() clamps it on reading.
void TextField::setScrollV(int line) {
  line = std::max(1, line);
  if (line == scrollV_) return;
  scrollV_ = line;
  shownChanged();
}

int TextField::maxScrollV() const {
  const auto& lines = layout().lines();
  const double bottom = lines.back().top + lines.back().height();
  std::size_t first = lines.size() - 1;
  while (first > 0 && bottom - lines[first - 1].top <= lineSpace()) --first;
  return int(first) + 1;
}

int TextField::bottomScrollV() const {
  const TextLayout& laidOut = layout();
  const std::size_t first = std::size_t(scrollV() - 1);
  const double top = laidOut.line(first).top;
  std::size_t last = first;
  while (laidOut.hasLine(last + 1)) {
    TextLayout::Line next = laidOut.line(last + 1);
    if (next.top + next.height() - top > lineSpace()) break;
    ++last;
  }
  return int(last) + 1;
}

// This is the distance from the first line's top to the top shown line's top; caretBounds
// subtracts it and indexAtPoint adds it to convert between field space and layout space.
double TextField::scrollShift() const {
  const std::size_t first = std::size_t(scrollV() - 1);
  return first == 0 ? 0 : layout().line(first).top - layout().line(0).top;
}

TextLayout::Caret TextField::caretBounds() const {
  TextLayout::Caret caret = layout().caretAt(caret_);
  caret.top -= scrollShift();
  return caret;
}

std::size_t TextField::indexAtPoint(double x, double y) const { return layout().indexAt(x, y + scrollShift()); }

// A type change does not alter the layout, so no new version is issued.
void TextField::setType(TextFieldType type) {
  if (type_ == type) return;
  type_ = type;
  display::DisplayRevision::changed();
}

// beginIndex becomes the anchor and endIndex the caret, so (5, 2) leaves the caret at 2 with the
// selection [2, 5).
void TextField::setSelection(std::size_t beginIndex, std::size_t endIndex) {
  anchor_ = std::min(beginIndex, characters_.size());
  caret_ = std::min(endIndex, characters_.size());
  display::DisplayRevision::changed();
}

void TextField::replace(std::size_t begin, std::size_t end, std::u32string_view characters, const TextFormat& format) {
  // Out-of-range or reversed indexes become an insertion at begin. characters_ and formats_ change
  // over the same range by the same count, which keeps one format per character.
  begin = std::min(begin, characters_.size());
  end = std::clamp(end, begin, characters_.size());
  characters_.replace(begin, end - begin, characters);
  formats_.replace(begin, end, characters.size(), format);
  caret_ = anchor_ = begin + characters.size();
  invalidate();
}

void TextField::moveCaret(std::size_t index, bool extend) {
  // The clamp keeps RIGHT at the end of the text at the length. Without extend, the selection
  // collapses onto the caret.
  caret_ = std::min(index, characters_.size());
  if (!extend) anchor_ = caret_;
  display::DisplayRevision::changed();
}

// Only onKeyDown and onTextInput call this; text set from code sends no change event.
void TextField::changed() {
  events::Event change("change", true);
  dispatchEvent(change);
}

bool TextField::onKeyDown(unsigned keyCode, bool shiftKey, bool ctrlKey) {
  // A field that is not an input field uses no key and returns false.
  if (type_ != TextFieldType::INPUT) return false;
  bool hasSelection = anchor_ != caret_;
  switch (keyCode) {
    case LEFT:
      // With a selection and no shift, the caret goes to the selection's near edge instead of
      // moving by one.
      if (hasSelection && !shiftKey)
        moveCaret(selectionBeginIndex(), false);
      else
        moveCaret(caret_ == 0 ? 0 : caret_ - 1, shiftKey);
      return true;
    case RIGHT:
      if (hasSelection && !shiftKey)
        moveCaret(selectionEndIndex(), false);
      else
        moveCaret(caret_ + 1, shiftKey);
      return true;
    case HOME:
    case END: {
      // The first line ending at or after the caret; lines below it are not laid out.
      const TextLayout& laidOut = layout();
      std::size_t index = 0;
      while (laidOut.hasLine(index) && laidOut.line(index).end < caret_) ++index;
      // No line ends at or after the caret; the key still counts as used.
      if (!laidOut.hasLine(index)) return true;
      TextLayout::Line line = laidOut.line(index);
      // Example: lines [0, 10) and [10, 18) with the caret at 12 pick the second line, so HOME
      // goes to 10 and END to 18; a caret at exactly 10 picks the first line.
      moveCaret(keyCode == HOME ? line.begin : line.end, shiftKey);
      return true;
    }
    case UP:
    case DOWN: {
      const TextLayout& laidOut = layout();
      auto caret = laidOut.caretAt(caret_);
      // One pixel beyond the caret's top or bottom lies in the neighbouring line, and indexAt
      // finds the boundary at the same x there.
      double y = keyCode == UP ? caret.top - 1 : caret.top + caret.height + 1;
      // UP on the first line and DOWN below the last do nothing but still count as used.
      if (keyCode == UP && y < laidOut.line(0).top) return true;
      if (keyCode == DOWN && laidOut.isBelowText(y)) return true;
      moveCaret(laidOut.indexAt(caret.x, y), shiftKey);
      return true;
    }
    case BACKSPACE:
    case DELETE: {
      std::size_t begin = selectionBeginIndex();
      std::size_t end = selectionEndIndex();
      // Without a selection, BACKSPACE takes the character before the caret and DELETE the one
      // after it; at the start or at the end, nothing is removed and no change event is sent.
      if (!hasSelection) {
        if (keyCode == BACKSPACE) {
          if (caret_ == 0) return true;
          begin = caret_ - 1;
        } else {
          if (caret_ >= characters_.size()) return true;
          end = caret_ + 1;
        }
      }
      replace(begin, end, U"", defaultTextFormat_);
      changed();
      return true;
    }
    case ENTER:
      // Enter in a single-line field is not used here and returns false.
      if (!multiline_) return false;
      replace(selectionBeginIndex(), selectionEndIndex(), U"\n", defaultTextFormat_);
      changed();
      return true;
    case A:
      if (!ctrlKey) return false;
      setSelection(0, characters_.size());
      return true;
    default:
      return false;
  }
}

bool TextField::onTextInput(std::string_view text) {
  if (type_ != TextFieldType::INPUT) return false;
  // Breaks are folded first, so '\r' and "\r\n" are removed from a single-line field too.
  std::u32string typed = withLineBreaks(decodeUtf8(text));
  // A single-line field takes no line breaks.
  if (!multiline_) typed.erase(std::remove(typed.begin(), typed.end(), U'\n'), typed.end());
  // Input that decodes to nothing, or holds only breaks in a single-line field, changes nothing
  // and sends no event.
  if (typed.empty()) return false;
  replace(selectionBeginIndex(), selectionEndIndex(), typed, defaultTextFormat_);
  changed();
  return true;
}

geom::Rectangle TextField::ownBounds() const { return {0, 0, fieldWidth_, fieldHeight_}; }

bool TextField::hitTestOwn(double localX, double localY, bool shape) const {
  // The whole unscaled box hits, whatever `shape` asks, including areas with no text.
  return ownBounds().contains(localX, localY);
}

}  // namespace openfl::text
