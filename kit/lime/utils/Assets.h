#pragma once
// The kit's asset registry: where libraries lie (bundle paths, manifest paths), the
// libraries registered so far, loading a library by name, and lookups by asset id.

#include <map>
#include <memory>
#include <string>

#include "lime/app/Future.h"
#include "lime/utils/AssetLibrary.h"

namespace lime::utils {

class Assets {
 public:
  // Library id to the path of a zip bundle.
  static std::map<std::string, std::string> bundlePaths;
  // Library id to the path of an asset manifest.
  static std::map<std::string, std::string> libraryPaths;
  // Library id to the loaded library.
  static std::map<std::string, std::shared_ptr<AssetLibrary>> libraries;
  // Set once the application's preloader has completed; until then a lookup in a
  // library that is not registered says it may not be preloaded yet.
  static bool preloadComplete;

  // The registered library of that name (the empty name means "default"), or null;
  // reports nothing.
  static std::shared_ptr<AssetLibrary> getLibrary(const std::string& name);

  // Loads a library by name (registered, bundle path, manifest path, or the name as a
  // manifest path). For a library not yet loaded the outcome comes on a later pass of
  // the event loop.
  static app::Future<std::shared_ptr<AssetLibrary>> loadLibrary(const std::string& id);
};

}  // namespace lime::utils
