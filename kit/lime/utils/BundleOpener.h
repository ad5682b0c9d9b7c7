#pragma once
// Opening a zip bundle into its library: the archive is read and its entries placed,
// its "library.json" inflated and parsed, then each file the library takes is
// inflated and decoded as its own job (a picture decodes right after its own
// inflate), and all are stored in manifest order on the calling thread.
//
// The jobs run as LoadWork runs them: on the kit's worker threads, reporting to the
// event loop of the calling thread, or one after another at once on a thread
// without an event loop.

#include <functional>
#include <memory>
#include <string>

#include "lime/utils/Bytes.h"

namespace lime::utils {

class AssetLibrary;

class BundleOpener {
 public:
  using Opened = std::function<void(std::shared_ptr<AssetLibrary>)>;
  using Failed = std::function<void(const std::string& message)>;

  // Opens the archive at path as the library `id`; the library is not registered or
  // loaded. `failed` gets the whole message:
  //   "There is no asset library with an ID of \"<id>\"" (no file at path),
  //   "Cannot load bundle for library \"<id>\": <cause>" (the file or an entry cannot
  //   be read),
  //   "Cannot open library \"<id>\"" (+ ": <cause>") (no library can be made, or a
  //   picture, sound or font in it cannot be decoded).
  static void open(const std::string& id, const std::string& path, Opened opened, Failed failed);

  // The same sequence on this thread, for archive bytes already in memory: the
  // library, or null when the archive makes none. An archive, entry or description
  // that cannot be read raises its reader's error.
  static std::shared_ptr<AssetLibrary> openNow(SharedBytes bytes);

 private:
  class Steps;
};

}  // namespace lime::utils
