#pragma once
// A text field: text with a format per character, shown in a box of its own size
// (not scaled by it), with optional border and background. An input field is edited
// by the key presses and text input given to onKeyDown and onTextInput. Line breaks
// are '\n'; indexes count characters.
//
// Lines are measured with Pango through TextLayout, which a renderer also draws
// with; the field lays its text out again only after something changed, and then
// only as far as what is drawn or asked needs (a text of megabytes draws its first
// lines without shaping the rest).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "openfl/display/InteractiveObject.h"
#include "openfl/display/Watched.h"
#include "openfl/geom/Point.h"
#include "openfl/text/TextFieldType.h"
#include "openfl/text/TextFormat.h"
#include "openfl/text/TextFormatRuns.h"
#include "openfl/text/TextLayout.h"

namespace openfl::text {

class TextField : public display::InteractiveObject {
 public:
  // Key codes onKeyDown acts on, as the kit's keyboard numbers them.
  enum KeyCode : unsigned {
    BACKSPACE = 8,
    ENTER = 13,
    END = 35,
    HOME = 36,
    LEFT = 37,
    UP = 38,
    RIGHT = 39,
    DOWN = 40,
    DELETE = 46,
    A = 65,
  };

  TextField();
  ~TextField() override;

  std::string text() const;
  // Every character takes the default format.
  void setText(std::string_view text);
  std::string htmlText() const;
  // Tags format the characters inside them over the default format.
  void setHtmlText(std::string_view html);
  void appendText(std::string_view text);
  // Replaces the characters [beginIndex, endIndex) with `text` in the default format.
  void replaceText(std::size_t beginIndex, std::size_t endIndex, std::string_view text);
  std::size_t length() const { return characters_.size(); }

  const TextFormat& defaultTextFormat() const { return defaultTextFormat_; }
  // Sets what `format` sets for text added from now on; the text there keeps its own.
  void setDefaultTextFormat(const TextFormat& format);
  // Sets what `format` sets on [beginIndex, endIndex); no indexes: the whole text,
  // one: that character.
  void setTextFormat(const TextFormat& format, int beginIndex = -1, int endIndex = -1);
  // What the characters of the range share (the default format for an empty text).
  TextFormat getTextFormat(int beginIndex = -1, int endIndex = -1) const;

  // The field's box. Setting these changes the box, not the scale.
  double width() const override { return fieldWidth_ * scaleX(); }
  double height() const override { return fieldHeight_ * scaleY(); }
  void setWidth(double width) override;
  void setHeight(double height) override;
  // Where the text starts inside the box, before the gutter.
  geom::Point textOffset() const { return textOffset_; }
  void setTextOffset(double x, double y);

  // These measure the whole text.
  double textWidth() const { return layout().textWidth(); }
  double textHeight() const { return layout().textHeight(); }
  int numLines() const { return int(layout().lineCount()); }
  // The text of line `lineIndex` (from 0), without its line break; an index past the
  // last line raises "The supplied index is out of bounds.".
  std::string getLineText(int lineIndex) const;

  // Scrolling by lines, counted from 1: the line shown at the top, the last line
  // shown whole (at least the top one), and the top line that shows the text's end.
  // A scroll asked past maxScrollV shows maxScrollV.
  int scrollV() const;
  void setScrollV(int line);
  int bottomScrollV() const;
  int maxScrollV() const;
  // The laid-out text as it shows (password characters included), for drawing.
  const TextLayout& layout() const;

  bool multiline() const { return multiline_; }
  void setMultiline(bool multiline);
  bool wordWrap() const { return wordWrap_; }
  void setWordWrap(bool wordWrap);
  bool displayAsPassword() const { return displayAsPassword_; }
  void setDisplayAsPassword(bool password);
  TextFieldType type() const { return type_; }
  void setType(TextFieldType type);

  bool selectable = true;
  display::Watched<bool> border = false;
  display::Watched<std::uint32_t> borderColor = 0x000000;
  display::Watched<bool> background = false;
  display::Watched<std::uint32_t> backgroundColor = 0xFFFFFF;
  // Whether the text is meant to draw with registered fonts only; the layout looks
  // the named family up through fontconfig either way.
  display::Watched<bool> embedFonts = false;

  // The caret and selection: the selection runs between the anchor and the caret.
  std::size_t caretIndex() const { return caret_; }
  std::size_t selectionBeginIndex() const { return std::min(anchor_, caret_); }
  std::size_t selectionEndIndex() const { return std::max(anchor_, caret_); }
  void setSelection(std::size_t beginIndex, std::size_t endIndex);
  // Where the caret shows, in the field's space.
  TextLayout::Caret caretBounds() const;
  // The character boundary nearest a point in the field's space, scrolling counted.
  std::size_t indexAtPoint(double x, double y) const;

  // Keyboard editing of an input field: arrows, Home and End move the caret (with
  // shift, the selection's end), Backspace and Delete remove, Enter breaks the line
  // in a multiline field, ctrl+A selects all. True when the key was used.
  bool onKeyDown(unsigned keyCode, bool shiftKey = false, bool ctrlKey = false);
  // Typed text replaces the selection at the caret. True when the text changed.
  bool onTextInput(std::string_view text);

  geom::Rectangle ownBounds() const override;
  bool hitTestOwn(double localX, double localY, bool shape) const override;

  // A number unique in the process that moves with every change to what the field
  // lays out (text, formats, size, scroll, wrapping, password): renderers key
  // their pictures on it instead of reading the text back each frame.
  std::uint64_t version() const { return version_; }

 private:
  // Replaces [begin, end) with characters in `format`; the caret goes after them.
  void replace(std::size_t begin, std::size_t end, std::u32string_view characters, const TextFormat& format);
  void moveCaret(std::size_t index, bool extend);
  // Tells listeners that the user changed the text.
  void changed();
  void invalidate();
  // Tells renderers that what the field shows changed.
  void shownChanged();
  // How far the lines are moved up by the scroll.
  double scrollShift() const;
  // The height lines show in: the box inside the gutter.
  double lineSpace() const;

  std::u32string characters_;
  TextFormatRuns formats_;
  TextFormat defaultTextFormat_ = TextFormat::defaults();
  double fieldWidth_ = 100;
  double fieldHeight_ = 100;
  geom::Point textOffset_;
  bool multiline_ = false;
  bool wordWrap_ = false;
  bool displayAsPassword_ = false;
  TextFieldType type_ = TextFieldType::DYNAMIC;
  std::size_t caret_ = 0;
  std::size_t anchor_ = 0;
  int scrollV_ = 1;  // as asked; shown clamped to maxScrollV

  mutable TextLayout layout_;
  mutable bool layoutStale_ = true;
  std::uint64_t version_ = 0;
};

}  // namespace openfl::text
