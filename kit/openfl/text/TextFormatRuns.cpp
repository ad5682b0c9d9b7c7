/*
 * Edits first split the runs at the edit's bounds with splitAt, change whole runs in between, then
 * let mergeAround join equal neighbours so that no two neighbours are equal again. Lookups
 * binary-search the runs by their ends, so finding a character's format costs a logarithm of the
 * run count.
 */
#include "openfl/text/TextFormatRuns.h"

#include <algorithm>
#include <iterator>

namespace openfl::text {

void TextFormatRuns::assign(std::size_t count, const TextFormat& format) {
  runs_.clear();
  append(count, format);
}

void TextFormatRuns::append(std::size_t count, const TextFormat& format) {
  if (count == 0) return;
  std::size_t end = size();
  // Growing an equal last run keeps neighbours unequal.
  if (!runs_.empty() && runs_.back().format == format)
    runs_.back().end += count;
  else
    runs_.push_back({end, end + count, format});
}

std::size_t TextFormatRuns::runIndexOf(std::size_t index) const {
  // This finds the first run whose end is past index. Example: for runs [0, 5) and [5, 9), index 5
  // gives run 1.
  auto run = std::upper_bound(runs_.begin(), runs_.end(), index,
                              [](std::size_t at, const TextFormatRange& r) { return at < r.end; });
  return std::size_t(run - runs_.begin());
}

std::size_t TextFormatRuns::splitAt(std::size_t index) {
  // At or past the end there is nothing to cut, and runs_.size() serves callers as an end
  // position.
  if (index >= size()) return runs_.size();
  std::size_t at = runIndexOf(index);
  if (runs_[at].begin == index) return at;
  // Example: run [2, 8) split at 5 becomes [2, 5) and [5, 8), and the index of [5, 8) is returned.
  TextFormatRange tail{index, runs_[at].end, runs_[at].format};
  runs_[at].end = index;
  runs_.insert(runs_.begin() + std::ptrdiff_t(at + 1), std::move(tail));
  return at + 1;
}

void TextFormatRuns::mergeAround(std::size_t first, std::size_t last) {
  // Widened by one run on each side, since a change can make a run equal to the neighbour just
  // outside it.
  first = first == 0 ? 0 : first - 1;
  last = std::min(last + 2, runs_.size());
  if (first >= last) return;
  // Compacts [first, last) in place, then drops what was joined.
  std::size_t kept = first;
  for (std::size_t i = first + 1; i < last; ++i) {
    if (runs_[i].format == runs_[kept].format) {
      runs_[kept].end = runs_[i].end;
    } else if (++kept != i) {
      runs_[kept] = std::move(runs_[i]);
    }
  }
  runs_.erase(runs_.begin() + std::ptrdiff_t(kept + 1), runs_.begin() + std::ptrdiff_t(last));
}

void TextFormatRuns::replace(std::size_t begin, std::size_t end, std::size_t count, const TextFormat& format) {
  begin = std::min(begin, size());
  end = std::clamp(end, begin, size());
  std::size_t first = splitAt(begin);
  std::size_t last = splitAt(end);
  // Splitting first means only the whole runs inside [begin, end) are erased.
  runs_.erase(runs_.begin() + std::ptrdiff_t(first), runs_.begin() + std::ptrdiff_t(last));
  // Everything after the replaced characters moves by the change in length.
  const std::ptrdiff_t shift = std::ptrdiff_t(count) - std::ptrdiff_t(end - begin);
  for (std::size_t i = first; i < runs_.size(); ++i) {
    // Example: replacing [2, 5) with 6 characters gives a shift of +3, so a run [5, 9) becomes [8,
    // 12).
    runs_[i].begin = std::size_t(std::ptrdiff_t(runs_[i].begin) + shift);
    runs_[i].end = std::size_t(std::ptrdiff_t(runs_[i].end) + shift);
  }
  if (count > 0) runs_.insert(runs_.begin() + std::ptrdiff_t(first), {begin, begin + count, format});
  // The new run may equal a neighbour, as may the two runs meeting at a deletion.
  mergeAround(first, first);
}

void TextFormatRuns::apply(std::size_t begin, std::size_t end, const TextFormat& format) {
  end = std::min(end, size());
  // An empty or out-of-range range changes nothing.
  if (begin >= end) return;
  std::size_t first = splitAt(begin);
  std::size_t last = splitAt(end);
  for (std::size_t i = first; i < last; ++i) runs_[i].format.apply(format);
  // last - 1 is the last run changed, and mergeAround also looks one run beyond it on each side.
  mergeAround(first, last - 1);
}

TextFormat TextFormatRuns::shared(std::size_t begin, std::size_t end) const {
  std::size_t at = runIndexOf(begin);
  TextFormat shared = runs_[at].format;
  // The loop stops at the first run that starts at or past end, so a range inside one run returns
  // that run's format whole.
  for (++at; at < runs_.size() && runs_[at].begin < end; ++at) shared.keepShared(runs_[at].format);
  return shared;
}

}  // namespace openfl::text
