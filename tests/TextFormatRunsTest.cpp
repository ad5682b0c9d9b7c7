#include <gtest/gtest.h>

#include <cstddef>
#include <vector>

#include "openfl/text/TextFormatRuns.h"

namespace {

using openfl::text::TextFormat;
using openfl::text::TextFormatRuns;

TextFormat colour(std::uint32_t c) {
  TextFormat format;
  format.color = c;
  return format;
}

TextFormat sized(double size) {
  TextFormat format;
  format.size = size;
  return format;
}

// The same edits on runs and on one format per character give the same formats, and
// the runs stay as few as the formats allow.
TEST(TextFormatRuns, EditsAgreeWithOneFormatPerCharacter) {
  struct Edit {
    enum Kind { Replace, Apply } kind;
    std::size_t begin;
    std::size_t end;
    std::size_t count;  // characters put in by a replace
    TextFormat format;
  };
  const std::vector<Edit> edits = {
      {Edit::Apply, 2, 5, 0, colour(0xFF0000)},
      {Edit::Apply, 4, 8, 0, sized(30)},
      {Edit::Replace, 3, 3, 2, colour(0xFF0000)},  // insert inside a run of its own format
      {Edit::Apply, 0, 12, 0, colour(0x00FF00)},   // joins runs that become equal
      {Edit::Replace, 5, 9, 0, {}},                // remove across runs
      {Edit::Replace, 0, 2, 4, sized(30)},
      {Edit::Apply, 6, 99, 0, sized(30)},     // an end past the text is cut to it
      {Edit::Replace, 50, 60, 3, colour(1)},  // past the end: appended
      {Edit::Apply, 3, 3, 0, colour(2)},      // empty: nothing
      {Edit::Replace, 0, 99, 0, {}},          // everything removed
      {Edit::Replace, 0, 0, 3, colour(3)},
  };
  TextFormatRuns runs(10, TextFormat("DejaVu Sans", 16));
  std::vector<TextFormat> reference(10, TextFormat("DejaVu Sans", 16));
  for (std::size_t step = 0; step < edits.size(); ++step) {
    const Edit& e = edits[step];
    if (e.kind == Edit::Replace) {
      runs.replace(e.begin, e.end, e.count, e.format);
      std::size_t begin = std::min(e.begin, reference.size());
      std::size_t end = std::clamp(e.end, begin, reference.size());
      reference.erase(reference.begin() + std::ptrdiff_t(begin), reference.begin() + std::ptrdiff_t(end));
      reference.insert(reference.begin() + std::ptrdiff_t(begin), e.count, e.format);
    } else {
      runs.apply(e.begin, e.end, e.format);
      for (std::size_t i = e.begin; i < std::min(e.end, reference.size()); ++i) reference[i].apply(e.format);
    }
    ASSERT_EQ(runs.size(), reference.size()) << "step " << step;
    std::size_t changes = 0;
    for (std::size_t i = 0; i < reference.size(); ++i) {
      EXPECT_EQ(runs[i], reference[i]) << "step " << step << ", character " << i;
      changes += i > 0 && !(reference[i] == reference[i - 1]);
    }
    EXPECT_EQ(runs.runs().size(), reference.empty() ? 0 : changes + 1) << "step " << step;
    for (std::size_t i = 1; i < runs.runs().size(); ++i)
      EXPECT_EQ(runs.runs()[i].begin, runs.runs()[i - 1].end) << "step " << step;
  }
}

TEST(TextFormatRuns, SharedKeepsWhatEveryCharacterOfTheRangeHas) {
  TextFormatRuns runs(6, TextFormat("DejaVu Sans", 16, 0x000000));
  runs.apply(2, 4, colour(0xFF0000));
  EXPECT_EQ(runs.shared(0, 2).color, 0x000000u);
  EXPECT_EQ(runs.shared(2, 4).color, 0xFF0000u);
  EXPECT_EQ(runs.shared(1, 3).color, std::nullopt);
  EXPECT_EQ(runs.shared(0, 6).size, 16);
  EXPECT_EQ(runs.shared(3, 6).color, std::nullopt);
}

TEST(TextFormatRuns, ManyCharactersInOneFormatAreOneRun) {
  TextFormatRuns runs;
  for (int i = 0; i < 100000; ++i) runs.push_back(TextFormat("DejaVu Sans", 16));
  EXPECT_EQ(runs.size(), 100000u);
  EXPECT_EQ(runs.runs().size(), 1u);
}

}  // namespace
