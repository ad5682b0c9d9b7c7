#include "openfl/display/DefaultPreloader.h"

#include <algorithm>

namespace openfl::display {

void DefaultPreloader::onUpdate(int loaded, int total) {
  loaded_ = loaded;
  total_ = total;
}

void DefaultPreloader::onLoaded() { isLoaded_ = true; }

void DefaultPreloader::onUnload() { isUnloaded_ = true; }

double DefaultPreloader::percentLoaded() const {
  if (total_ <= 0) return 0;
  return std::clamp(double(loaded_) / double(total_), 0.0, 1.0);
}

}  // namespace openfl::display
