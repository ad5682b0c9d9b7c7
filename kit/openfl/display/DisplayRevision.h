#pragma once
// Counts changes to anything a renderer shows: a display object's placement,
// colours, drawing options or children, a drawing, a picture's pixels, a text. A
// stage compares the count with the one it last drew and draws nothing while they
// match. One count for the whole process keeps a change O(1) wherever it happens
// (off the stage too, and for pictures shared by several bitmaps); a change that
// turns out invisible costs one redundant frame, never a missed one.
//
// Drawings and pictures may be made on loader threads, hence the atomic.

#include <atomic>
#include <cstdint>

namespace openfl::display {

class DisplayRevision {
 public:
  static std::uint64_t current() { return count_.load(std::memory_order_relaxed); }
  static void changed() { count_.fetch_add(1, std::memory_order_relaxed); }

 private:
  static inline std::atomic<std::uint64_t> count_{0};
};

}  // namespace openfl::display
