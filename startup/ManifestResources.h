#pragma once
// Where the player's three asset libraries lie, and which of them the preloader loads
// before the stage is handed over.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lime/utils/AssetLibrary.h"
#include "runtime/Dynamic.h"

class ManifestResources {
 public:
  ManifestResources() = delete;

  static std::optional<std::vector<std::shared_ptr<lime::utils::AssetLibrary>>> preloadLibraries;
  static std::optional<std::vector<std::string>> preloadLibraryNames;
  static std::optional<std::string> rootPath;

  static void init(const runtime::Dynamic& config);
};
