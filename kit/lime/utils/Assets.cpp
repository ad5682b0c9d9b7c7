#include "lime/utils/Assets.h"

namespace lime::utils {

std::map<std::string, std::string> Assets::bundlePaths;
std::map<std::string, std::string> Assets::libraryPaths;
std::map<std::string, std::shared_ptr<AssetLibrary>> Assets::libraries;
bool Assets::preloadComplete = false;

std::shared_ptr<AssetLibrary> Assets::getLibrary(const std::string& name) {
  auto found = libraries.find(name.empty() ? "default" : name);
  return found == libraries.end() ? nullptr : found->second;
}

app::Future<std::shared_ptr<AssetLibrary>> Assets::loadLibrary(const std::string& id) {
  if (auto library = getLibrary(id)) return library->load();
  return app::Future<std::shared_ptr<AssetLibrary>>::withError(
      runtime::Dynamic("There is no asset library with an ID of \"" + id + "\""));
}

}  // namespace lime::utils
