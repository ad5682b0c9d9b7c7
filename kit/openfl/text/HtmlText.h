#pragma once
// The HTML subset a text field reads and writes, as Animate exports it: <p align>,
// <font face size color>, <b>, <i>, <u>, <br>, <textformat leftmargin rightmargin
// indent leading>, and the entities &lt; &gt; &amp; &quot; &apos; &nbsp; and numeric
// ones. Tag and attribute names are case-blind; other tags are dropped, their text
// kept. A paragraph starts on a line of its own; one closed by </p> breaks the line
// before the text that follows it.

#include <string>
#include <string_view>
#include <vector>

#include "openfl/text/TextFormat.h"
#include "openfl/text/TextFormatRuns.h"

namespace openfl::text {

class HtmlText {
 public:
  struct Parsed {
    std::u32string text;
    TextFormatRuns formats;  // over the characters of text
  };

  // Every character's format starts from `base`, with the tags around it applied.
  static Parsed parse(std::string_view html, const TextFormat& base);

  // The text as HTML, one <P> per paragraph with its alignment and a <FONT> per run
  // with its face, size and colour, <B>, <I> and <U> inside.
  static std::string write(std::u32string_view text, const TextFormatRuns& formats);
};

}  // namespace openfl::text
