/*
 * Implements trim and split over string_views, so every result points into the caller's text and
 * is valid only while that text lives.
 */
#include "runtime/StringTools.h"

namespace runtime {

std::string_view StringTools::trim(std::string_view text) noexcept {
  std::size_t first = 0;
  while (first < text.size() && isSpace(text[first])) ++first;
  std::size_t last = text.size();
  while (last > first && isSpace(text[last - 1])) --last;
  return text.substr(first, last - first);
}

std::vector<std::string_view> StringTools::split(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> pieces;
  if (separator.empty()) {
    // Nothing to cut at: every character is a piece of its own.
    for (std::size_t i = 0; i < text.size(); ++i) pieces.push_back(text.substr(i, 1));
    // An empty text with an empty separator still gives one empty piece, as split promises.
    if (pieces.empty()) pieces.emplace_back();
    return pieces;
  }
  std::size_t start = 0;
  for (;;) {
    const std::size_t found = text.find(separator, start);
    if (found == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return pieces;
    }
    pieces.push_back(text.substr(start, found - start));
    // The search resumes after the whole separator, so "a,,b" split at "," gives "a", "", "b".
    start = found + separator.size();
  }
}

}  // namespace runtime
