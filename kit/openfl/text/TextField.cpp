#include "openfl/text/TextField.h"

#include <algorithm>
#include <atomic>

#include "openfl/events/Event.h"
#include "openfl/text/HtmlText.h"
#include "openfl/text/TextEncoding.h"

namespace openfl::text {

namespace {

// "\r\n" and "\r" break lines as '\n' does.
std::u32string withLineBreaks(std::u32string characters) {
  std::u32string out;
  out.reserve(characters.size());
  for (std::size_t i = 0; i < characters.size(); ++i) {
    if (characters[i] == U'\r') {
      if (i + 1 < characters.size() && characters[i + 1] == U'\n') continue;
      out.push_back(U'\n');
    } else {
      out.push_back(characters[i]);
    }
  }
  return out;
}

constexpr char32_t kPasswordCharacter = U'*';

}  // namespace

TextField::TextField() = default;
TextField::~TextField() = default;

std::string TextField::text() const { return encodeUtf8(characters_); }

void TextField::setText(std::string_view text) {
  characters_ = withLineBreaks(decodeUtf8(text));
  formats_.assign(characters_.size(), defaultTextFormat_);
  caret_ = anchor_ = std::min(caret_, characters_.size());
  invalidate();
}

std::string TextField::htmlText() const { return HtmlText::write(characters_, formats_); }

void TextField::setHtmlText(std::string_view html) {
  auto parsed = HtmlText::parse(html, defaultTextFormat_);
  characters_ = std::move(parsed.text);
  formats_ = std::move(parsed.formats);
  caret_ = anchor_ = std::min(caret_, characters_.size());
  invalidate();
}

void TextField::appendText(std::string_view text) {
  std::size_t caret = caret_;
  std::size_t anchor = anchor_;
  replaceText(characters_.size(), characters_.size(), text);
  caret_ = caret;
  anchor_ = anchor;
}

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
  end = std::min(end, characters_.size());
  for (std::size_t i = begin; i < end; ++i) formats_[i].apply(format);
  invalidate();
}

TextFormat TextField::getTextFormat(int beginIndex, int endIndex) const {
  std::size_t begin = beginIndex < 0 ? 0 : std::size_t(beginIndex);
  std::size_t end = endIndex < 0 ? (beginIndex < 0 ? characters_.size() : begin + 1) : std::size_t(endIndex);
  end = std::min(end, characters_.size());
  if (begin >= end) return defaultTextFormat_;
  TextFormat shared = formats_[begin];
  for (std::size_t i = begin + 1; i < end; ++i) shared.keepShared(formats_[i]);
  return shared;
}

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
  if (!layoutStale_) return layout_;
  std::u32string shown = characters_;
  // A password shows one mark per character; its line breaks stay breaks.
  if (displayAsPassword_)
    for (auto& c : shown)
      if (c != U'\n') c = kPasswordCharacter;
  std::vector<TextFormatRange> ranges;
  for (std::size_t i = 0; i < formats_.size();) {
    std::size_t end = i + 1;
    while (end < formats_.size() && formats_[end] == formats_[i]) ++end;
    ranges.push_back({i, end, formats_[i]});
    i = end;
  }
  TextLayout::Frame frame{fieldWidth_, fieldHeight_, textOffset_.x, textOffset_.y, wordWrap_};
  layout_.update(shown, defaultTextFormat_, ranges, frame);
  layoutStale_ = false;
  return layout_;
}

namespace {
std::atomic<std::uint64_t> lastVersion{0};
}  // namespace

void TextField::invalidate() {
  layoutStale_ = true;
  version_ = ++lastVersion;
  display::DisplayRevision::changed();
}

void TextField::setType(TextFieldType type) {
  if (type_ == type) return;
  type_ = type;
  display::DisplayRevision::changed();
}

void TextField::setSelection(std::size_t beginIndex, std::size_t endIndex) {
  anchor_ = std::min(beginIndex, characters_.size());
  caret_ = std::min(endIndex, characters_.size());
  display::DisplayRevision::changed();
}

void TextField::replace(std::size_t begin, std::size_t end, std::u32string_view characters, const TextFormat& format) {
  begin = std::min(begin, characters_.size());
  end = std::clamp(end, begin, characters_.size());
  characters_.replace(begin, end - begin, characters);
  formats_.erase(formats_.begin() + std::ptrdiff_t(begin), formats_.begin() + std::ptrdiff_t(end));
  formats_.insert(formats_.begin() + std::ptrdiff_t(begin), characters.size(), format);
  caret_ = anchor_ = begin + characters.size();
  invalidate();
}

void TextField::moveCaret(std::size_t index, bool extend) {
  caret_ = std::min(index, characters_.size());
  if (!extend) anchor_ = caret_;
  display::DisplayRevision::changed();
}

void TextField::changed() {
  events::Event change("change", true);
  dispatchEvent(change);
}

bool TextField::onKeyDown(unsigned keyCode, bool shiftKey, bool ctrlKey) {
  if (type_ != TextFieldType::INPUT) return false;
  bool hasSelection = anchor_ != caret_;
  switch (keyCode) {
    case LEFT:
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
      const auto& lines = layout().lines();
      auto line = std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return caret_ <= l.end; });
      if (line == lines.end()) return true;
      moveCaret(keyCode == HOME ? line->begin : line->end, shiftKey);
      return true;
    }
    case UP:
    case DOWN: {
      const TextLayout& laidOut = layout();
      auto caret = laidOut.caretAt(caret_);
      double y = keyCode == UP ? caret.top - 1 : caret.top + caret.height + 1;
      if (keyCode == UP && y < laidOut.lines().front().top) return true;
      const auto& last = laidOut.lines().back();
      if (keyCode == DOWN && y >= last.top + last.height()) return true;
      moveCaret(laidOut.indexAt(caret.x, y), shiftKey);
      return true;
    }
    case BACKSPACE:
    case DELETE: {
      std::size_t begin = selectionBeginIndex();
      std::size_t end = selectionEndIndex();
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
  std::u32string typed = withLineBreaks(decodeUtf8(text));
  // A single-line field takes no line breaks.
  if (!multiline_) typed.erase(std::remove(typed.begin(), typed.end(), U'\n'), typed.end());
  if (typed.empty()) return false;
  replace(selectionBeginIndex(), selectionEndIndex(), typed, defaultTextFormat_);
  changed();
  return true;
}

geom::Rectangle TextField::ownBounds() const { return {0, 0, fieldWidth_, fieldHeight_}; }

bool TextField::hitTestOwn(double localX, double localY, bool shape) const {
  return ownBounds().contains(localX, localY);
}

}  // namespace openfl::text
