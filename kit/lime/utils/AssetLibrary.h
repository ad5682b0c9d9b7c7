#pragma once
// An asset library: ids with their files, type words, sizes and preload flags, and
// the stores of what has been read. Built from an asset manifest or a bundle.

#include <memory>
#include <optional>
#include <string>

#include "lime/app/Future.h"

namespace lime::utils {

class AssetLibrary : public std::enable_shared_from_this<AssetLibrary> {
 public:
  AssetLibrary();
  virtual ~AssetLibrary();

  // Reads the preloaded assets once; completes with this library.
  virtual app::Future<std::shared_ptr<AssetLibrary>> load();
};

}  // namespace lime::utils
