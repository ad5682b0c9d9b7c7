#include "lime/utils/Preloader.h"

#include <algorithm>

namespace lime::utils {

void Preloader::addLibrary(std::shared_ptr<AssetLibrary> library) { libraries_.push_back(std::move(library)); }

void Preloader::addLibraryName(const std::string& name) {
  if (std::find(libraryNames_.begin(), libraryNames_.end(), name) == libraryNames_.end()) libraryNames_.push_back(name);
}

void Preloader::load() {
  // Placeholder until the loading roads exist: nothing to wait for.
  complete = true;
  onComplete.dispatch();
}

}  // namespace lime::utils
