#pragma once
// The kit's asset registry: where libraries lie (bundle paths, manifest paths), the
// libraries registered so far, loading a library by name, and lookups by asset id.
//
// Everything here runs on the event-loop thread. Loading reads, inflates, parses and
// decodes on the kit's worker threads; libraries are registered, and futures settled,
// on the loop.
//
// Asset ids: "lib:symbol" names the symbol of library "lib" (split at the first ":");
// an id without ":" names an asset of the library "default".

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "lime/app/Future.h"
#include "lime/utils/AssetLibrary.h"

namespace lime::utils {

class Assets {
 public:
  static constexpr const char* className = "lime.utils.Assets";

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
  // Registers (or replaces) a library under a name (the empty name means "default");
  // null removes the name.
  static void registerLibrary(const std::string& name, std::shared_ptr<AssetLibrary> library);

  // Loads a library by name (the empty name means "default"), by the first road that
  // applies:
  //  1. a load of that id still running: its future (a library is never loaded twice;
  //     a load whose event loop was destroyed before it settled counts as none);
  //  2. a registered library: that library's own load;
  //  3. a bundle path: the archive is read and inflated, its "library.json" parsed,
  //     its pictures and sounds decoded in parallel, the library registered and its
  //     own load run;
  //  4. a manifest path: the manifest is read with its folder as root, the library
  //     built, registered and loaded;
  //  5. else the id itself as a manifest path ("x.bundle" means x.bundle/library.json).
  // Fails with "There is no asset library with an ID of \"<id>\"" (file cannot be
  // read), "Cannot load bundle for library \"<id>\": <cause>" (not a readable
  // archive), "Cannot parse asset manifest for library \"<id>\"" (empty manifest;
  // ": <cause>" follows for a malformed one), "Cannot open library \"<id>\"" (no
  // library can be made; ": <cause>" follows when making it raised), or with the
  // library's own load error. For a library not yet loaded the outcome comes on a
  // later pass of the event loop (at once on a thread without one).
  static app::Future<std::shared_ptr<AssetLibrary>> loadLibrary(const std::string& id);

  // --- lookups by asset id (synchronous) ---
  // A library that is not registered, or an id the library does not list with an
  // accepted type, goes to the kit's error log as
  //   "There is no asset library named \"<lib>\"" (+ ", or it is not yet preloaded"
  //   while preloadComplete is false), or
  //   "There is no <TYPE> asset with an ID of \"<id>\"";
  // the log raises by default, and the lookup yields null when it does not. A listed
  // asset whose file is missing or empty gives null with no report.
  static bool exists(const std::string& id, std::optional<std::string_view> type = std::nullopt);
  static std::optional<std::string> getText(const std::string& id);
  static SharedBytes getBytes(const std::string& id);
  static std::shared_ptr<graphics::Image> getImage(const std::string& id);
  static std::shared_ptr<media::AudioBuffer> getAudioBuffer(const std::string& id);
  static std::shared_ptr<text::Font> getFont(const std::string& id);
  static std::optional<std::string> getPath(const std::string& id);
  // The asset read as `type` asks (see AssetLibrary::getAsset).
  static AssetContent getAsset(const std::string& id, std::string_view type);

  // The library name and the symbol of an asset id.
  static std::pair<std::string, std::string> splitId(const std::string& id);
};

}  // namespace lime::utils
