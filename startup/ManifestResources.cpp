#include "ManifestResources.h"

std::optional<std::vector<std::shared_ptr<lime::utils::AssetLibrary>>> ManifestResources::preloadLibraries;
std::optional<std::vector<std::string>> ManifestResources::preloadLibraryNames;
std::optional<std::string> ManifestResources::rootPath;

void ManifestResources::init(const runtime::Dynamic& config) {
  (void)config;
  preloadLibraries.emplace();
  preloadLibraryNames.emplace();
  rootPath = "./";
}
