#include "ManifestResources.h"

#include "lime/utils/Assets.h"

std::optional<std::vector<std::shared_ptr<lime::utils::AssetLibrary>>> ManifestResources::preloadLibraries;
std::optional<std::vector<std::string>> ManifestResources::preloadLibraryNames;
std::optional<std::string> ManifestResources::rootPath;

void ManifestResources::init(const runtime::Dynamic& config) {
  preloadLibraries.emplace();
  preloadLibraryNames.emplace();
  rootPath.reset();

  // A "rootPath" that holds null or the empty text counts as absent: the empty text
  // would otherwise become "/" and send every path to the file system's root.
  if (const runtime::Dynamic* configured = config.find("rootPath"); configured && !configured->isNull()) {
    std::string text = configured->toString();
    if (!text.empty()) {
      if (text.back() != '/') text += '/';
      rootPath = std::move(text);
    }
  }
  if (!rootPath) rootPath = "./";

  using lime::utils::Assets;
  Assets::bundlePaths["vesk"] = *rootPath + "lib/vesk.zip";
  Assets::bundlePaths["loading"] = *rootPath + "lib/loading.zip";
  Assets::libraryPaths["default"] = *rootPath + "manifest/default.json";

  for (const char* name : {"loading", "default"}) {
    if (auto library = Assets::getLibrary(name)) {
      preloadLibraries->push_back(std::move(library));
    } else {
      preloadLibraryNames->push_back(name);
    }
  }
}
