#pragma once
// The clip data file (data/vesk.dat): the movie's design size on line 1, the frames
// where the music changes on line 2 and the frames of the numbered sound effects on
// an optional line 3. Main reads it once while it is constructed.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "runtime/Dynamic.h"

// Frame index text -> sound effect number. Keys keep the order in which they first
// appeared on line 3, so the frame scripts are registered (and logged) in file order;
// a repeated key takes the later number.
class SeMap {
 public:
  void set(const std::string& key, std::int32_t value);
  // The number for this key, or nullptr when the key is unknown.
  const std::int32_t* find(std::string_view key) const;
  bool empty() const noexcept { return entries_.empty(); }
  std::size_t size() const noexcept { return entries_.size(); }
  const std::vector<std::pair<std::string, std::int32_t>>& entries() const noexcept { return entries_; }

 private:
  std::vector<std::pair<std::string, std::int32_t>> entries_;
  // Hashes views and texts alike, so a lookup from a frame script makes no text.
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const noexcept { return std::hash<std::string_view>{}(text); }
  };
  std::unordered_map<std::string, std::size_t, TextHash, std::equal_to<>> positions_;
};

// What the frame scripts consult.
struct ClipInfo {
  runtime::Dynamic width;        // line 1's "width" as read, null when missing
  runtime::Dynamic height;       // line 1's "height" as read, null when missing
  runtime::Dynamic frame_sound;  // line 2: frame index text -> music name (or "none")
  SeMap frame_se;                // line 3: frame index text -> effect number
};

struct ClipData {
  ClipInfo clipInfo;
  std::int32_t basic_width = 0;
  std::int32_t basic_height = 0;

  // Reads the file's text, writing the debug lines "len:", "se:", "se len:" and one
  // per effect item. Raises runtime::Error with the JSON reader's message when line 1
  // or line 2 is not JSON (line 1 first), and "Clip data line 1 is null" when line 1
  // is the word null, which leaves no design size to read.
  static ClipData read(std::string_view text);
};
