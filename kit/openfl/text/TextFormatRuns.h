#pragma once
// The formats of a text's characters, held as runs of equal formats: a text of
// millions of characters in a handful of formats costs a handful of formats, not one
// per character. Runs cover [0, size()) in order, none empty, and no two neighbours
// are equal, so two equal sequences of formats hold equal runs.

#include <cstddef>
#include <vector>

#include "openfl/text/TextFormat.h"
#include "openfl/text/TextFormatRange.h"

namespace openfl::text {

class TextFormatRuns {
 public:
  TextFormatRuns() = default;
  TextFormatRuns(std::size_t count, const TextFormat& format) { assign(count, format); }

  // The number of characters.
  std::size_t size() const { return runs_.empty() ? 0 : runs_.back().end; }
  bool empty() const { return runs_.empty(); }
  // The format of character `index` (< size()).
  const TextFormat& operator[](std::size_t index) const { return runs_[runIndexOf(index)].format; }

  void assign(std::size_t count, const TextFormat& format);
  // Adds one character in `format` at the end.
  void push_back(const TextFormat& format) { append(1, format); }
  void append(std::size_t count, const TextFormat& format);
  // Replaces the characters [begin, end) with `count` characters in `format`.
  void replace(std::size_t begin, std::size_t end, std::size_t count, const TextFormat& format);
  // Sets what `format` sets on the characters [begin, end).
  void apply(std::size_t begin, std::size_t end, const TextFormat& format);
  // What the characters [begin, end) share (begin < end <= size()).
  TextFormat shared(std::size_t begin, std::size_t end) const;

  const std::vector<TextFormatRange>& runs() const { return runs_; }

  bool operator==(const TextFormatRuns&) const = default;

 private:
  // The run holding character `index`.
  std::size_t runIndexOf(std::size_t index) const;
  // Makes `index` a run boundary; the index of the run starting there (or runs_.size()).
  std::size_t splitAt(std::size_t index);
  // Joins equal neighbours among the runs [first, last] and the one on each side.
  void mergeAround(std::size_t first, std::size_t last);

  std::vector<TextFormatRange> runs_;
};

}  // namespace openfl::text
