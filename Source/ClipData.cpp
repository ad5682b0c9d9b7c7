#include "ClipData.h"

#include "runtime/Error.h"
#include "runtime/Json.h"
#include "runtime/Log.h"
#include "runtime/StringTools.h"
#include "runtime/WholeNumber.h"

using runtime::Dynamic;
using runtime::StringTools;

void SeMap::set(const std::string& key, std::int32_t value) {
  auto [it, added] = positions_.try_emplace(key, entries_.size());
  if (added) {
    entries_.emplace_back(key, value);
  } else {
    entries_[it->second].second = value;
  }
}

const std::int32_t* SeMap::find(std::string_view key) const {
  auto it = positions_.find(key);
  return it == positions_.end() ? nullptr : &entries_[it->second].second;
}

ClipData ClipData::read(std::string_view text) {
  const std::vector<std::string_view> lines = StringTools::split(StringTools::trim(text), "\n");

  const Dynamic info = runtime::Json::parse(lines[0]);
  // Line 2 is required: without it the reader gets an empty text and fails.
  Dynamic frameSound = runtime::Json::parse(lines.size() > 1 ? lines[1] : std::string_view());
  SeMap seMap;

  VESK_TRACE("len:" + std::to_string(lines.size()));
  if (lines.size() >= 3) {
    VESK_TRACE("se:" + std::string(lines[2]));
    const std::vector<std::string_view> items = StringTools::split(lines[2], ",");
    VESK_TRACE("se len:" + std::to_string(items.size()));
    for (std::size_t i = 0; i < items.size(); ++i) {
      VESK_TRACE(std::string(items[i]) + ". " + std::to_string(i));
      seMap.set(std::string(items[i]), static_cast<std::int32_t>(i));
    }
  }

  // A null line 1 has no members to read: say so rather than make up a size.
  if (info.isNull()) throw runtime::Error("Clip data line 1 is null");
  // Anything else that is not an object simply has no width or height (size 0).
  ClipData data;
  data.clipInfo.width = info.get("width");
  data.clipInfo.height = info.get("height");
  data.basic_width = runtime::toWholeNumber(data.clipInfo.width);
  data.basic_height = runtime::toWholeNumber(data.clipInfo.height);
  data.clipInfo.frame_se = std::move(seMap);
  data.clipInfo.frame_sound = std::move(frameSound);
  return data;
}
