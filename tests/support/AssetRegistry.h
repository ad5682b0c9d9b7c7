#pragma once
// Tests share one process-wide asset registry: each test starts from an empty one.

#include "lime/utils/Assets.h"

inline void resetAssetRegistry() {
  lime::utils::Assets::libraries.clear();
  lime::utils::Assets::bundlePaths.clear();
  lime::utils::Assets::libraryPaths.clear();
  lime::utils::Assets::preloadComplete = false;
}
