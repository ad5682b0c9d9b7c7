#pragma once
// The kit's preloader: loads a set of libraries (given as objects or by name),
// reports (bytes loaded, bytes total) and completes once when all have loaded.

#include <memory>
#include <string>
#include <vector>

#include "lime/app/Event.h"
#include "lime/utils/AssetLibrary.h"

namespace lime::utils {

class Preloader {
 public:
  app::Event<> onComplete;
  app::Event<int, int> onProgress;

  bool complete = false;

  void addLibrary(std::shared_ptr<AssetLibrary> library);
  void addLibraryName(const std::string& name);
  void load();

 private:
  std::vector<std::shared_ptr<AssetLibrary>> libraries_;
  std::vector<std::string> libraryNames_;
};

}  // namespace lime::utils
